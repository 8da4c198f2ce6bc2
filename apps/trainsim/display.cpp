/*
 * Opens the window and its renderer, passes window events on to the input and saves screenshots.
 * open() must succeed before anything else, since the other methods use the window and renderer it
 * sets. Who owns the renderer depends on the run: the engine in a windowed one, the display itself
 * in a headless one.
 */
#include "apps/trainsim/display.hpp"

#include <SDL.h>

#include "engine/input/input.hpp"

namespace trainsim {

std::unique_ptr<Display> Display::open(engine::Engine& engine, const Options& options, std::string& error) {
  engine::WindowOptions wo;
  wo.width = options.width;
  wo.height = options.height;
  wo.offscreen = options.headless;
  wo.resizable = !options.fixedSize;
  auto display = std::make_unique<Display>();
  display->window_ = engine::Window::open(wo, error);
  if (!display->window_) return nullptr;
  engine::Window& window = *display->window_;
  auto renderer = std::make_unique<engine::Renderer>(
      window.isGles(), [&window](const std::function<void()>& work) { return window.withScratchContext(work); });
  // On this return the renderer is destroyed before the display, being declared later, so its
  // window is still there.
  if (!renderer->ok()) {
    error = "the renderer could not start on " + engine::Renderer::glRendererName();
    return nullptr;
  }
  if (options.renderScale) renderer->setRenderScale(*options.renderScale);
  // The game's one renderer: its scenery need not be put back together at the exit.
  renderer->setLastOfRun();
  if (options.headless) {
    display->headlessRenderer_ = std::move(renderer);
    display->renderer_ = display->headlessRenderer_.get();
    engine.provide<engine::Renderer>(display->renderer_);
  } else {
    // The engine owns it from here; only a plain pointer is kept.
    display->renderer_ = &engine.install(std::move(renderer));
  }
  if (!options.headless) {
    const glm::ivec2 size = display->window_->drawableSize();
    engine.setScreenSize(size.x, size.y);
  }
  return display;
}

bool Display::pumpEvents(engine::Engine& engine) {
  auto* input = engine.service<engine::Input>();
  auto* desktop = input ? dynamic_cast<engine::DesktopInputSource*>(input->source()) : nullptr;
  // Without a desktop source that takes them, input events are still translated but then dropped.
  if (desktop && !desktop->takesWindowEvents()) desktop = nullptr;
  bool open = true;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    events_.clear();
    const auto outcome =
        translator_.translate(ev, window_->windowSize(), window_->drawableSize(), events_);
    // No early exit on quit: the queue is drained first, and open stays false.
    if (outcome == engine::SdlEventTranslator::Outcome::Quit) open = false;
    if (outcome == engine::SdlEventTranslator::Outcome::Resized) {
      const glm::ivec2 size = window_->drawableSize();
      engine.setScreenSize(size.x, size.y);
    }
    // A scripted run keeps its own input; the window still answers close and resize.
    if (desktop)
      for (auto& e : events_) desktop->push(std::move(e));
  }
  return open;
}

bool Display::saveScreenshot(engine::Engine& engine, const std::string& file) {
  // Null in a windowed run, where nothing is drawn again here.
  if (headlessRenderer_) headlessRenderer_->draw(engine);
  return renderer_->saveScreenshot(file, engine.screenWidth(), engine.screenHeight());
}

}  // namespace trainsim
