#pragma once
// The runner's window and renderer: a real window for play, an offscreen one for
// headless screenshots, nothing at all for other headless runs.
#include <memory>
#include <string>

#include "apps/trainsim/options.hpp"
#include "engine/core/engine.hpp"
#include "engine/platform/platform.hpp"
#include "engine/render/render.hpp"

namespace trainsim {

class Display {
 public:
  // Null with a one-line reason when no window or GL context can be made.
  static std::unique_ptr<Display> open(engine::Engine& engine, const Options& options, std::string& error);

  // Feeds this frame's window events to the input; false once the window was closed.
  bool pumpEvents(engine::Engine& engine);
  void present() { window_->swap(); }
  // Headless runs draw only the frame they keep, so the frames before it cost no rendering.
  bool saveScreenshot(engine::Engine& engine, const std::string& file);
  engine::Window& window() { return *window_; }
  engine::Renderer& renderer() { return *renderer_; }

 private:
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Renderer> headlessRenderer_;  // not a frame module: drawn on demand
  engine::Renderer* renderer_ = nullptr;
  engine::SdlEventTranslator translator_;
  std::vector<engine::InputEvent> events_;
};

}  // namespace trainsim
