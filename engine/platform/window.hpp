#pragma once
// The SDL window with its GL context. One window per run; the renderer draws into its
// default framebuffer and the event pump turns what SDL reports into input events.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/library_pages.hpp"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "trainsim";
  int width = 1280;
  int height = 800;
  bool resizable = true;
  // SDL's "offscreen" video driver: a GL context with no display at all (screenshots,
  // headless tests). The window is never shown.
  bool offscreen = false;
  bool vsync = true;
  // Ask for OpenGL ES 3.0 only, as on Android (tests use it to check the shaders there).
  bool gles = false;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Null with a one-line reason in `error` when there is no display or no usable GL.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);

  // Size of the framebuffer in pixels (differs from the window size on high-DPI screens).
  glm::ivec2 drawableSize() const;
  // Size in the window's own coordinates, which mouse and touch events use.
  glm::ivec2 windowSize() const;
  // Shows the frame; returns once the frame before it is drawn, so that no more than
  // two frames' drawing is ever queued in the driver.
  void swap();
  bool isGles() const { return gles_; }
  bool offscreen() const { return offscreen_; }
  // Swaps wait for the display's refresh.
  bool vsync() const { return vsync_; }
  // The display's refresh rate in Hz, or 60 when SDL cannot tell.
  int refreshRate() const;
  // Runs `work` with a second GL context current, made like the window's own but sharing
  // nothing with it, then makes the window's current again and destroys the second. The
  // renderer compiles its shaders there (see gl::ProgramLibrary). False when no second
  // context can be made; `work` has not run then.
  bool withScratchContext(const std::function<void()>& work);

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool offscreen_ = false;
  bool vsync_ = false;
  void* lastFrameDone_ = nullptr;  // a GL fence after the last frame
  // The code of the driver's shader compiler (LLVM, which the software rasteriser and
  // some hardware drivers load): some 30 MB resident after each burst of compiling (a
  // scene's first frames), idle in between. Handed back every few seconds of frames.
  LibraryPages compilerPages_;
  int swapsSinceRelease_ = 0;
};


}  // namespace engine
