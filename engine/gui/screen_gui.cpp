#include "engine/gui/screen_gui.hpp"

#include <algorithm>
#include <limits>

namespace engine {

void ScreenGui::add(ScreenElement* e) {
  if (std::find(elements_.begin(), elements_.end(), e) == elements_.end()) elements_.push_back(e);
}

void ScreenGui::remove(ScreenElement* e) {
  std::erase(elements_, e);
  // A destroyed element must not linger in the list the renderer reads.
  std::erase_if(drawList_, [e](const DrawItem& d) { return d.object == &e->gameObject(); });
}

void ScreenGui::guiPass(Engine& engine) {
  // The list is the renderer's: a run that draws nothing leaves it empty.
  if (!engine.draws()) {
    drawList_.clear();
    return;
  }
  std::vector<Drawn>& drawn = drawn_;
  drawn.clear();
  for (const ScreenElement* e : elements_)
    if (e->isDrawn() && !e->gameObject().destroyPending()) drawn.push_back({e->depth(), e->order(), e});
  // The creation order breaks ties, so a plain sort keeps equal depths in a fixed order
  // (and, unlike a stable sort, needs no scratch buffer).
  std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
    return a.depth < b.depth || (a.depth == b.depth && a.order < b.order);
  });
  // Items are rewritten in place: their text buffers stay, so steady frames do not allocate.
  // Those not needed now wait in spareItems_ with their buffers, for when a pop-up shows.
  while (drawList_.size() > drawn.size()) {
    drawList_.back().texture.reset();
    spareItems_.push_back(std::move(drawList_.back()));
    drawList_.pop_back();
  }
  while (drawList_.size() < drawn.size()) {
    if (spareItems_.empty()) {
      drawList_.emplace_back();
    } else {
      drawList_.push_back(std::move(spareItems_.back()));
      spareItems_.pop_back();
    }
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const ScreenElement* e = drawn[i].element;
    DrawItem& item = drawList_[i];
    item.depth = drawn[i].depth;
    item.rect = e->screenRect();
    item.object = &e->gameObject();
    if (auto* img = dynamic_cast<const ScreenImage*>(e)) {
      item.kind = DrawItem::Kind::Image;
      const PixelRect resting = img->restingRect();
      item.restingSize = {resting.width, resting.height};
      item.color = img->color;
      item.texture = img->texture;
      item.text.clear();
      item.fontSize = 0;
      item.textColumn = 1;
    } else if (auto* txt = dynamic_cast<const ScreenText*>(e)) {
      item.kind = DrawItem::Kind::Text;
      item.restingSize = glm::vec2(0.0f);
      item.color = txt->color;
      item.texture.reset();
      item.text = txt->text;
      item.fontSize = txt->fontSize;
      item.textColumn = static_cast<int>(txt->alignment) % 3;
    }
  }
}

int ScreenGui::pushInputFloor(float depth) {
  floors_.push_back({nextFloorId_, depth});
  return nextFloorId_++;
}

namespace {

long frameNow() {
  const Engine* e = Engine::currentOrNull();
  return e ? e->time().frameCount() : 0;
}

}  // namespace

void ScreenGui::popInputFloor(int id) {
  const long now = frameNow();
  for (Floor& f : floors_)
    if (f.id == id && f.removedInFrame < 0) f.removedInFrame = now;
}

float ScreenGui::inputFloor() const {
  const long now = frameNow();
  float floor = std::numeric_limits<float>::lowest();
  for (const Floor& f : floors_)
    if (f.removedInFrame < 0 || f.removedInFrame == now) floor = std::max(floor, f.depth);
  return floor;
}

void ScreenGui::endOfFrame(Engine&) {
  std::erase_if(floors_, [](const Floor& f) { return f.removedInFrame >= 0; });
}

float ScreenGui::inputFloorOf(const Engine& engine) {
  const ScreenGui* gui = engine.service<ScreenGui>();
  return gui ? gui->inputFloor() : std::numeric_limits<float>::lowest();
}

const ScreenElement* ScreenGui::findElement(const Engine& engine, std::string_view objectName) {
  GameObject* o = engine.find(objectName);
  if (!o) return nullptr;
  if (auto* img = o->getComponent<ScreenImage>()) return img;
  return o->getComponent<ScreenText>();
}

}  // namespace engine
