#include "content/drive_hud.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"
#include "game/shell/shell.hpp"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::ScreenImage;
using engine::ScreenText;

// Design sizes on the 1280 x 800 page, as fractions of the screen; the components size
// the images themselves when they start, these only place them.
constexpr float kPageW = 1280.0f;
constexpr float kPageH = 800.0f;
constexpr float kLeverW = 102.0f / kPageW;
constexpr float kLeverH = 358.0f / kPageH;
constexpr float kThumbW = 140.0f / kPageW;
constexpr float kBrakeW = 88.0f / kPageW;
constexpr float kZoomKnobH = 32.0f / kPageH;
constexpr float kAccelBgW = 100.0f / kPageW;
constexpr float kAccelW = 124.0f / kPageW;

constexpr float kLeverX = 1.0f - 0.03f - kLeverW;
constexpr float kLeverY = 0.10f;
constexpr float kThumbX = kLeverX + kLeverW * 0.5f - kThumbW * 0.5f;
// Far enough left that the labels riding beside the lever (MIN, the knob's label) stay clear of it.
constexpr float kBrakeX = kThumbX - kBrakeW - 0.085f;
// The zoom knob's travel is fixed by the component (0.37 to 0.61); its background spans it.
constexpr float kZoomX = 0.03f;
constexpr float kZoomBgY = 0.37f - kZoomKnobH * 0.5f;
constexpr float kAccelBgX = 0.13f;

// The tint shows through until the picture exists; once it does, it is drawn as made.
void paint(ScreenImage& image, const char* textureName, Color fallback) {
  image.texture = engine::Texture::named(textureName);
  std::error_code ec;
  const bool present = std::filesystem::exists(engine::assetsDir() / (std::string(textureName) + ".png"), ec);
  image.color = present ? Color{} : fallback;
}

ScreenImage& image(engine::Scene& scene, GameObject& parent, const char* name, glm::vec3 anchorAndDepth) {
  GameObject& o = scene.createObject(name, &parent.transform());
  o.transform().localPosition = anchorAndDepth;
  return o.addComponent<ScreenImage>();
}

int fontSize(const engine::Scene& scene, int widthDivisor) {
  return std::max(kMinHudFontSize, scene.engine().screenWidth() / widthDivisor);
}

// A label with its shadow, which rides on it (a child just behind it).
ScreenText& label(engine::Scene& scene, GameObject& parent, const char* name, glm::vec3 anchorAndDepth,
                  std::string text, engine::TextAnchor alignment, bool shadowed = true) {
  GameObject& o = scene.createObject(name, &parent.transform());
  o.transform().localPosition = anchorAndDepth;
  auto& t = o.addComponent<ScreenText>();
  t.text = std::move(text);
  t.fontSize = fontSize(scene, 60);
  t.alignment = alignment;
  if (shadowed) addTextShadow(scene, o);
  return t;
}

// A plain dark backing, for the lever's labels over the bright scenery.
ScreenImage& panel(engine::Scene& scene, GameObject& parent, const char* name, float x0, float y0, float x1, float y1,
                   float depth) {
  ScreenImage& p = image(scene, parent, name, {x0, y0, depth});
  const float w = float(scene.engine().screenWidth()), h = float(scene.engine().screenHeight());
  p.pixelInset = {0.0f, 0.0f, (x1 - x0) * w, (y1 - y0) * h};
  p.color = {0.06f, 0.08f, 0.12f, 0.5f};
  return p;
}

}  // namespace

void addTextShadow(engine::Scene& scene, GameObject& label) {
  auto* text = label.getComponent<ScreenText>();
  if (!text) return;
  GameObject& s = scene.createObject(label.name() + " Shadow", &label.transform());
  s.transform().localPosition = {0.0f, 0.0f, -0.5f};
  auto& copy = s.addComponent<ScreenText>();
  copy.color = {0.0f, 0.0f, 0.0f, 0.75f};
  s.addComponent<TextShadow>().of = text;
}

void TextShadow::lateUpdate() {
  auto* self = gameObject().getComponent<ScreenText>();
  if (!of || !self) return;
  if (self->text != of->text) self->text = of->text;
  self->fontSize = of->fontSize;
  self->alignment = of->alignment;
  const float offset = std::max(1.0f, std::round(float(of->fontSize) / 12.0f));
  self->pixelOffset = of->pixelOffset + glm::vec2(offset, -offset);
  if (self->enabled() != of->enabled()) self->setEnabled(of->enabled());
}

void SpeedReadout::start() {
  checking_ = engine().scenes().activeScene().findComponent<game::driving::Checking>();
}

void SpeedReadout::update() {
  if (!text) return;
  const int kmh = checking_ ? int(std::lround(checking_->ActualSpeed * 3.6f)) : 0;
  if (kmh == shown_) return;
  shown_ = kmh;
  text->text = std::to_string(kmh);
}

void DemandGauge::lateUpdate() {
  if (!background || !marker || !lever) return;
  const float span = lever->maxLimit - lever->minLimit;
  const float fraction =
      span > 0.0f ? std::clamp((float(game::driving::vSliderRam::TrainSpeedValue) - lever->minLimit) / span, 0.0f, 1.0f)
                  : 0.0f;
  // Along the picture's scale, which runs 20 px in from either end of its 248.
  const engine::PixelRect bg = background->screenRect();
  const engine::PixelRect m = marker->screenRect();
  const float margin = bg.height * 20.0f / 248.0f;
  const float y = bg.y + margin + fraction * (bg.height - 2.0f * margin) - m.height * 0.5f;
  const float screenH = float(engine().screenHeight());
  if (screenH <= 0.0f) return;
  glm::vec3 p = marker->transform().localPosition;
  p.y = (y - marker->pixelInset.y) / screenH;
  marker->transform().localPosition = p;
}

DriveHud buildDriveHud(engine::Scene& scene, const DriveHudOptions& options) {
  DriveHud hud;
  GameObject& root = scene.createObject("DriveHud");
  hud.root = &root;
  // Behind the lever, its brake and their labels, so they read over sky and fields alike.
  panel(scene, root, "LeverPanel", kBrakeX - 0.012f, kLeverY - 0.035f, 1.0f - 0.008f, kLeverY + kLeverH + 0.075f, 19.0f);

  // The lever.
  GameObject& leverObject = scene.createObject("ThrottleLever", &root.transform());
  auto& lever = leverObject.addComponent<game::driving::vSliderRam>();
  hud.lever = &lever;
  lever.SliderBG = &image(scene, root, "SliderBG", {kLeverX, kLeverY, 20.0f});
  paint(*lever.SliderBG, "ui/lever_bg", {0.25f, 0.27f, 0.30f, 0.85f});
  // A bare touch area over the background: never drawn, only hit-tested.
  lever.ZoomSliderTempBg = &image(scene, root, "ZoomSliderTempBg", {kLeverX, kLeverY, 21.0f});
  lever.ZoomSliderTempBg->color = {1.0f, 1.0f, 1.0f, 0.0f};
  lever.BrakeBtn = &image(scene, root, "BrakeBtn", {kBrakeX, kLeverY, 22.0f});
  paint(*lever.BrakeBtn, "ui/brake", {0.80f, 0.18f, 0.15f, 1.0f});
  lever.SliderThumb = &image(scene, root, "SliderThumb", {kThumbX, kLeverY, 25.0f});
  paint(*lever.SliderThumb, "ui/lever_knob", {0.90f, 0.90f, 0.86f, 1.0f});

  using engine::TextAnchor;
  lever.OutPutValueText = &label(scene, root, "OutPutValueText", {kThumbX - 0.005f, kLeverY + 0.046f, 26.0f},
                                 "POWER", TextAnchor::MiddleRight);
  lever.min = &label(scene, root, "min", {kLeverX - 0.005f, kLeverY, 26.0f}, "MIN", TextAnchor::LowerRight);
  lever.max = &label(scene, root, "max", {kLeverX - 0.005f, kLeverY + kLeverH, 26.0f}, "MAX", TextAnchor::UpperRight);
  lever.output = &label(scene, root, "output", {kLeverX + kLeverW * 0.5f, kLeverY + kLeverH + 0.01f, 26.0f},
                        "THROTTLE", TextAnchor::LowerCenter);
  // Cleared by the lever when it starts.
  label(scene, root, "SliderValue", {kLeverX + kLeverW * 0.5f, kLeverY - 0.01f, 26.0f}, "0",
        TextAnchor::UpperCenter, false);

  // The zoom knob. Its holder moves with the finger; the knob hangs half its height below,
  // so the finger holds it by the middle and can drag it both ways.
  ScreenImage& zoomBg = image(scene, root, "ZoomBg", {kZoomX, kZoomBgY, 1.0f});
  paint(zoomBg, "ui/zoom_bg", {0.25f, 0.27f, 0.30f, 0.7f});
  GameObject& zoomHolder = scene.createObject("Slider", &root.transform());
  zoomHolder.transform().localPosition = {kZoomX, 0.49f, 2.0f};
  ScreenImage& zoomKnob = image(scene, zoomHolder, "ZoomSlider", {0.0f, -kZoomKnobH * 0.5f, 0.0f});
  paint(zoomKnob, "ui/zoom_knob", {0.90f, 0.90f, 0.86f, 1.0f});
  auto& zoom = zoomHolder.addComponent<game::driving::Slider>();
  zoom.ZoomSlider = &zoomKnob;
  zoom.ZoomBg = &zoomBg;
  hud.zoom = &zoom;

  // The passive display, bottom left beside the zoom column: a scale with a thin marker that
  // shows the power asked for. It takes no touch, so it must not look like a lever.
  ScreenImage& accelBg = image(scene, root, "AccelBg", {kAccelBgX, 0.05f, 1.0f});
  paint(accelBg, "ui/accel_bg", {0.25f, 0.27f, 0.30f, 0.6f});
  ScreenImage& accel = image(scene, root, "Accel", {kAccelBgX + kAccelBgW * 0.5f - kAccelW * 0.5f, 0.06f, 2.0f});
  paint(accel, "ui/accel_knob", {0.90f, 0.90f, 0.86f, 0.8f});
  auto& display = accelBg.gameObject().addComponent<game::driving::TrainMoveController>();
  display.AccelBg = &accelBg;
  display.Accel = &accel;
  hud.display = &display;
  auto& gauge = accel.gameObject().addComponent<DemandGauge>();
  gauge.background = &accelBg;
  gauge.marker = &accel;
  gauge.lever = &lever;
  label(scene, root, "AccelCaption", {kAccelBgX + kAccelBgW * 0.5f, 0.05f + 248.0f / kPageH + 0.012f, 3.0f}, "POWER",
        TextAnchor::LowerCenter);

  if (options.speedReadout) {
    // Top middle, where the eye goes between the track ahead and the lever.
    ScreenImage& back = image(scene, root, "SpeedReadoutBg", {0.5f, 0.98f, 30.0f});
    paint(back, "ui/speed_readout", {0.08f, 0.1f, 0.16f, 0.85f});
    // At least its design size in pixels, so that its unit still reads on a small screen.
    game::shell::GuiTextureSizer(back, 180.0f, 100.0f);
    if (back.pixelInset.height < 100.0f) back.pixelInset = {0.0f, 0.0f, 180.0f, 100.0f};
    back.pixelInset.x = -back.pixelInset.width * 0.5f;
    back.pixelInset.y = -back.pixelInset.height;
    ScreenText& speed = label(scene, root, "SpeedText", {0.5f, 0.98f, 31.0f}, "0", TextAnchor::MiddleCenter);
    speed.fontSize = std::max(2 * kMinHudFontSize, int(back.pixelInset.height * 0.42f));
    speed.pixelOffset = {0.0f, -back.pixelInset.height * 0.48f};
    speed.color = {1.0f, 1.0f, 1.0f, 1.0f};
    back.gameObject().addComponent<SpeedReadout>().text = &speed;
    hud.speed = &speed;
  }

  // The lever and the zoom knob read separate fingers. The junction control will switch
  // this on for the whole level scene; until it exists the controls do it themselves.
  if (auto* input = scene.engine().service<engine::Input>()) input->setMultiTouchEnabled(true);
  return hud;
}

}  // namespace content
