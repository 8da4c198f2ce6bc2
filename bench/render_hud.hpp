#pragma once
// A driving HUD for timing the screen pass: the lever, the brake, the buttons down the
// right and the read-outs along the top, sized for the screen as the game sizes them.
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace benchhud {

// Buttons and read-outs where a driving HUD has them.
inline void buildHud(engine::Scene& scene, float w, float h) {
  auto image = [&](const char* name, glm::vec3 at, engine::PixelRect r, engine::Color c) {
    engine::GameObject& o = scene.createObject(name);
    o.transform().localPosition = at;
    auto& img = o.addComponent<engine::ScreenImage>();
    img.pixelInset = r;
    img.color = c;
  };
  auto text = [&](const char* name, glm::vec3 at, const char* s, int size) {
    engine::GameObject& o = scene.createObject(name);
    o.transform().localPosition = at;
    auto& t = o.addComponent<engine::ScreenText>();
    t.text = s;
    t.fontSize = size;
  };
  const float sx = w / 1280.0f, sy = h / 800.0f;
  image("InGameHud", {0, 1, 0}, {0, -90 * sy, w, 90 * sy}, {0.05f, 0.07f, 0.1f, 0.55f});
  image("SliderBG", {0.04f, 0.1f, 1}, {0, 0, 102 * sx, 358 * sy}, {0.2f, 0.22f, 0.25f, 0.8f});
  image("SliderThumb", {0.04f, 0.2f, 2}, {-19 * sx, 0, 140 * sx, 88 * sy}, {0.85f, 0.85f, 0.88f, 1});
  image("BrakeBtn", {0.14f, 0.1f, 1}, {0, 0, 88 * sx, 88 * sy}, {0.85f, 0.2f, 0.15f, 0.9f});
  const char* buttons[] = {"HornBtn", "BellBtn", "LightsBtn", "CamBtn", "PauseBtn"};
  for (int i = 0; i < 5; ++i)
    image(buttons[i], {0.92f, 0.15f + 0.14f * static_cast<float>(i), 1}, {0, 0, 88 * sx, 88 * sy},
          {0.2f + 0.15f * static_cast<float>(i), 0.5f, 0.8f - 0.1f * static_cast<float>(i), 0.9f});
  image("LeftBtn", {0.42f, 0.05f, 1}, {0, 0, 88 * sx, 88 * sy}, {0.9f, 0.8f, 0.2f, 0.9f});
  image("RightBtn", {0.52f, 0.05f, 1}, {0, 0, 88 * sx, 88 * sy}, {0.9f, 0.8f, 0.2f, 0.9f});
  const int font = static_cast<int>(w / 40);
  text("CurrentSpeed", {0.5f, 0.95f, 3}, "64 km/h", font);
  text("SpeedLimit", {0.2f, 0.95f, 3}, "Limit 80", font);
  text("CurrentXp", {0.8f, 0.95f, 3}, "XP 320", font);
  text("TimeLimit", {0.65f, 0.95f, 3}, "07:30", font);
}

}  // namespace benchhud
