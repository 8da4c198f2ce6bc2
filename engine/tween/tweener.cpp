#include "engine/tween/tweener.hpp"

#include <algorithm>
#include <exception>

#include "engine/gui/gui.hpp"

namespace engine {
namespace {

// Ids only have to be unique within a run, so nothing needs resetting between runs.
TweenId g_nextId = 1;

float lerp(float a, float b, float e) { return a + (b - a) * e; }
glm::vec3 lerp(glm::vec3 a, glm::vec3 b, float e) { return a + (b - a) * e; }

Color* colorOf(ScreenElement& element) {
  if (auto* image = dynamic_cast<ScreenImage*>(&element)) return &image->color;
  if (auto* text = dynamic_cast<ScreenText*>(&element)) return &text->color;
  return nullptr;
}

// A throwing callback must not take the frame down with it.
template <typename Fn>
bool guarded(const GameObject& object, const char* what, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    log::error("tween ", what, " on \"", object.name(), "\" threw: ", e.what());
  } catch (...) {
    log::error("tween ", what, " on \"", object.name(), "\" threw an unknown exception");
  }
  return false;
}

}  // namespace

// The position channels are in Axis order.
enum class Tweener::Channel { PositionX = 0, PositionY = 1, PositionZ = 2, Scale, Punch, Alpha, Value };

struct Tweener::AlphaStart {
  const ScreenElement* element;
  float alpha;
};

struct Tweener::Tween {
  TweenId id = 0;
  Channel channel = Channel::Value;
  TweenOptions options;
  // Scalars use x.
  glm::vec3 from{0.0f};
  glm::vec3 to{0.0f};
  // From-variants and value tweens bring their start; the others read it when the delay ends.
  bool fromGiven = false;
  std::function<void(float)> onUpdate;
  std::vector<AlphaStart> alphaStart;
  // Scratch of a fade's steps, kept so that a running fade does not allocate.
  std::vector<ScreenElement*> alphaElements;
  std::vector<AlphaStart> alphaSeen;
  double elapsed = 0.0;
  long bornFrame = 0;
  bool started = false;
  bool ended = false;

  // From-variants take the property at once, the others when their delay ends.
  bool ownsProperty() const { return !ended && (started || fromGiven); }
};

Tweener::Tweener() { spare_.reserve(kSpareTweens); }
Tweener::~Tweener() = default;

// ---------------- starting ----------------

Tweener::Tween& Tweener::add(Channel channel, TweenOptions options) {
  if (!stepping_) dropEnded();
  // An ended tween is taken again with its lists' room, so that showing a pop-up a second
  // time allocates nothing.
  std::unique_ptr<Tween> tween;
  if (spare_.empty()) {
    tween = std::make_unique<Tween>();
  } else {
    tween = std::move(spare_.back());
    spare_.pop_back();
    tween->from = tween->to = glm::vec3(0.0f);
    tween->fromGiven = false;
    tween->alphaStart.clear();
    tween->elapsed = 0.0;
    tween->started = tween->ended = false;
  }
  tween->id = g_nextId++;
  tween->channel = channel;
  // std::max also turns NaN into 0.
  options.duration = std::max(0.0f, options.duration);
  options.delay = std::max(0.0f, options.delay);
  tween->options = std::move(options);
  tween->bornFrame = engine().time().frameCount();
  tweens_.push_back(std::move(tween));
  return *tweens_.back();
}

TweenId Tweener::moveTo(Axis axis, float to, TweenOptions options) {
  Tween& t = add(static_cast<Channel>(axis), std::move(options));
  t.to.x = to;
  return t.id;
}

TweenId Tweener::moveFrom(Axis axis, float from, TweenOptions options) {
  const Channel channel = static_cast<Channel>(axis);
  // A pop-up opened again mid-entrance must still come to rest at its origin.
  const Tween* running = runningOn(channel, options.local);
  const float home = running ? running->to.x : readAxis(axis, options.local);
  Tween& t = add(channel, std::move(options));
  t.from.x = from;
  t.to.x = home;
  t.fromGiven = true;
  replaceRunning(t);
  writeAxis(axis, t.options.local, from);
  return t.id;
}

TweenId Tweener::scaleTo(glm::vec3 to, TweenOptions options) {
  Tween& t = add(Channel::Scale, std::move(options));
  t.to = to;
  return t.id;
}

TweenId Tweener::scaleFrom(glm::vec3 from, TweenOptions options) {
  const Tween* running = runningOn(Channel::Scale, false);
  const glm::vec3 home = running ? running->to : scaleBase();
  Tween& t = add(Channel::Scale, std::move(options));
  t.from = from;
  t.to = home;
  t.fromGiven = true;
  replaceRunning(t);
  // At once, so that a button scaled in after a delay cannot be hit before it shows.
  setScaleBase(from);
  return t.id;
}

TweenId Tweener::alphaTo(float alpha, TweenOptions options) {
  Tween& t = add(Channel::Alpha, std::move(options));
  t.to.x = alpha;
  return t.id;
}

TweenId Tweener::punchScale(glm::vec3 amount, TweenOptions options) {
  Tween& t = add(Channel::Punch, std::move(options));
  t.to = amount;
  return t.id;
}

TweenId Tweener::value(float from, float to, std::function<void(float)> onUpdate, TweenOptions options) {
  Tween& t = add(Channel::Value, std::move(options));
  t.from.x = from;
  t.to.x = to;
  t.fromGiven = true;
  t.onUpdate = std::move(onUpdate);
  return t.id;
}

// ---------------- stopping ----------------

void Tweener::stop(TweenId id) {
  for (auto& t : tweens_)
    if (t->id == id) end(*t, false);
  if (!stepping_) dropEnded();
}

void Tweener::stopAll() {
  for (auto& t : tweens_) end(*t, false);
  if (!stepping_) dropEnded();
}

bool Tweener::isTweening() const {
  return std::any_of(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->ended; });
}

bool Tweener::isTweening(TweenId id) const {
  return id != 0 &&
         std::any_of(tweens_.begin(), tweens_.end(), [id](const auto& t) { return t->id == id && !t->ended; });
}

void Tweener::onDestroy() {
  // No callbacks: the object is going, and with it whatever they would touch.
  tweens_.clear();
  punching_ = false;
}

void Tweener::end(Tween& tween, bool restorePunchedScale) {
  if (tween.ended) return;
  tween.ended = true;
  if (tween.channel == Channel::Punch && tween.started) endPunch(restorePunchedScale);
}

void Tweener::dropEnded() {
  for (auto& t : tweens_) {
    if (!t->ended || spare_.size() >= kSpareTweens) continue;
    // Its callbacks go now: they may hold on to what they would touch.
    t->options.onComplete = nullptr;
    t->onUpdate = nullptr;
    spare_.push_back(std::move(t));
  }
  std::erase_if(tweens_, [](const auto& t) { return !t || t->ended; });
}

const Tweener::Tween* Tweener::runningOn(Channel channel, bool local) const {
  for (auto it = tweens_.rbegin(); it != tweens_.rend(); ++it) {
    const Tween& t = **it;
    if (t.channel != channel || !t.ownsProperty()) continue;
    // A move in the other space is going somewhere that means nothing in this one.
    if (channel <= Channel::PositionZ && t.options.local != local) continue;
    return &t;
  }
  return nullptr;
}

void Tweener::replaceRunning(const Tween& by) {
  if (by.channel == Channel::Value) return;
  for (auto& t : tweens_)
    // A replaced punch gives the scale back first, so quick presses do not creep it up.
    if (t.get() != &by && t->channel == by.channel && t->ownsProperty()) end(*t, true);
}

// ---------------- stepping ----------------

void Tweener::update() {
  const Time& time = engine().time();
  const long frame = time.frameCount();
  const float scaled = time.deltaTime();
  const float real = time.unscaledDeltaTime();
  stepping_ = true;
  // By index: callbacks may start tweens, which appends to the list.
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    // Tweens made during this frame start with the next one, wherever their maker runs.
    if (t.ended || t.bornFrame == frame) continue;
    t.elapsed += static_cast<double>(t.options.realTime ? real : scaled);
    if (t.elapsed < static_cast<double>(t.options.delay)) continue;
    if (!t.started) begin(t);
    const double run = t.elapsed - static_cast<double>(t.options.delay);
    const double duration = static_cast<double>(t.options.duration);
    const bool last = duration <= 0.0 || run >= duration;
    apply(t, last ? 1.0f : static_cast<float>(run / duration), last);
    if (last && !t.ended) {
      end(t, true);
      if (t.options.onComplete) guarded(gameObject(), "onComplete", t.options.onComplete);
    }
    if (gameObject().destroyPending()) break;
  }
  stepping_ = false;
  dropEnded();
}

void Tweener::begin(Tween& t) {
  t.started = true;
  replaceRunning(t);
  if (t.fromGiven) return;
  switch (t.channel) {
    case Channel::PositionX:
    case Channel::PositionY:
    case Channel::PositionZ: t.from.x = readAxis(static_cast<Axis>(t.channel), t.options.local); break;
    case Channel::Scale: t.from = scaleBase(); break;
    case Channel::Alpha: writeAlpha(t, 0.0f, false); break;  // records every element's alpha
    case Channel::Punch:
    case Channel::Value: break;
  }
}

void Tweener::apply(Tween& t, float progress, bool last) {
  const float e = ease(t.options.ease, progress);
  switch (t.channel) {
    case Channel::PositionX:
    case Channel::PositionY:
    case Channel::PositionZ: {
      writeAxis(static_cast<Axis>(t.channel), t.options.local, last ? t.to.x : lerp(t.from.x, t.to.x, e));
      break;
    }
    case Channel::Scale: setScaleBase(last ? t.to : lerp(t.from, t.to, e)); break;
    case Channel::Punch:
      // The last step is end(), which puts the scale back exactly.
      if (!last) setPunchOffset(t.to * punch(progress));
      break;
    case Channel::Alpha: writeAlpha(t, e, last); break;
    case Channel::Value: {
      if (!t.onUpdate) break;
      const float v = last ? t.to.x : lerp(t.from.x, t.to.x, e);
      // Dropped after one throw rather than logging the same failure every frame.
      if (!guarded(gameObject(), "onUpdate", [&] { t.onUpdate(v); })) end(t, false);
      break;
    }
  }
}

// ---------------- properties ----------------

float Tweener::readAxis(Axis axis, bool local) const {
  const int i = static_cast<int>(axis);
  return local ? transform().localPosition[i] : transform().position()[i];
}

void Tweener::writeAxis(Axis axis, bool local, float value) {
  const int i = static_cast<int>(axis);
  Transform& tr = transform();
  if (local) {
    tr.localPosition[i] = value;
  } else {
    glm::vec3 p = tr.position();
    p[i] = value;
    tr.setPosition(p);
  }
}

void Tweener::writeAlpha(Tween& t, float e, bool last) {
  // Collected afresh every step: children may be destroyed or added during a fade.
  std::vector<ScreenElement*>& elements = t.alphaElements;
  elements.clear();
  auto collect = [&elements](const GameObject& o) {
    for (const auto& c : o.components())
      if (auto* element = dynamic_cast<ScreenElement*>(c.get())) elements.push_back(element);
  };
  if (t.options.includeChildren) {
    gameObject().visit([&collect](GameObject& o) {
      collect(o);
      return true;
    }, true);
  } else {
    collect(gameObject());
  }
  // Keeps only the elements there now; the pointers are compared, never followed.
  std::vector<AlphaStart>& seen = t.alphaSeen;
  seen.clear();
  for (ScreenElement* element : elements) {
    Color* color = colorOf(*element);
    if (!color) continue;
    auto start = std::find_if(t.alphaStart.begin(), t.alphaStart.end(),
                              [&](const AlphaStart& s) { return s.element == element; });
    // One that joined during the fade starts from where it is.
    const float from = start != t.alphaStart.end() ? start->alpha : color->a;
    seen.push_back({element, from});
    color->a = last ? t.to.x : lerp(from, t.to.x, e);
  }
  std::swap(t.alphaStart, seen);
}

glm::vec3 Tweener::scaleBase() {
  const glm::vec3 scale = transform().localScale;
  if (!punching_) return scale;
  // Someone else set the scale during the punch: what they set is the new base.
  if (scale != punchWritten_) {
    punchBase_ = scale;
    punchWritten_ = scale;
    punchOffset_ = glm::vec3(0.0f);
  }
  return punchBase_;
}

void Tweener::setScaleBase(glm::vec3 base) {
  if (!punching_) {
    transform().localScale = base;
    return;
  }
  punchBase_ = base;
  transform().localScale = punchBase_ + punchOffset_;
  punchWritten_ = transform().localScale;
}

void Tweener::setPunchOffset(glm::vec3 offset) {
  punchBase_ = scaleBase();
  punching_ = true;
  punchOffset_ = offset;
  transform().localScale = punchBase_ + punchOffset_;
  punchWritten_ = transform().localScale;
}

void Tweener::endPunch(bool restoreBase) {
  if (!punching_) return;
  const glm::vec3 base = scaleBase();
  punching_ = false;
  punchOffset_ = glm::vec3(0.0f);
  if (restoreBase) transform().localScale = base;
}

}  // namespace engine
