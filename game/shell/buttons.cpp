#include "game/shell/buttons.hpp"

#include "engine/tween/tween.hpp"

namespace game::shell {
namespace {

using PointerState = bool (engine::Input::*)() const;

// The pointer is in this state this frame and inside the image as drawn.
bool pointerOn(const engine::ScreenImage& image, PointerState state) {
  const engine::Input* in = image.engine().service<engine::Input>();
  // A modal layer above the image (an ad, a pop-up) takes the press instead.
  return in && (in->*state)() && image.depth() >= engine::ScreenGui::inputFloorOf(image.engine()) &&
         image.hit(in->pointerPosition());
}

// Remembers the resting scale of a punched image, so that punches never pile up.
class ImagePunch : public engine::Component {
 public:
  engine::ScreenImage* image = nullptr;
  glm::vec2 resting{0.0f};
  engine::TweenId running = 0;
};

}  // namespace

bool pressedOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerPressed); }
bool heldOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerHeld); }
bool releasedOn(const engine::ScreenImage& image) { return pointerOn(image, &engine::Input::pointerReleased); }

void pressFeedback(engine::ScreenImage& image, glm::vec2 amount, float duration) {
  engine::GameObject& object = image.gameObject();
  ImagePunch* punch = nullptr;
  for (const auto& c : object.components())
    if (auto* p = dynamic_cast<ImagePunch*>(c.get()); p && p->image == &image) punch = p;
  if (!punch) {
    punch = &object.addComponent<ImagePunch>();
    punch->image = &image;
  }
  if (punch->running && engine::tween::isTweening(object, punch->running)) {
    engine::tween::stop(object, punch->running);
    image.scale = punch->resting;
  }
  punch->resting = image.scale;
  engine::TweenOptions options;
  options.duration = duration;
  options.ease = engine::Ease::Linear;
  punch->running = engine::tween::value(
      object, 0.0f, 1.0f,
      [punch, amount](float t) { punch->image->scale = punch->resting + amount * engine::punch(t); }, options);
}

}  // namespace game::shell
