#include "engine/platform/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// Desktop core first; GLES 3.0 is the same subset, for machines (and later Android) that
// only offer that.
struct ContextKind {
  int profile, major, minor;
  bool gles;
};
constexpr ContextKind kContextKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
#ifdef __GLIBC__
  // Mesa's software rasteriser allocates large vertex and bin buffers every frame; with
  // glibc's defaults each one is a fresh mapping whose pages fault in again, which costs
  // a third of a frame. Keeping freed memory in the heap avoids that.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc allows
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  // One arena for every thread: the worker threads that build a scene's meshes would
  // otherwise each keep an arena of their own, where the arrays the renderer frees after
  // uploading them stay, out of reach of the driver's allocations on this thread.
  mallopt(M_ARENA_MAX, 1);
#endif
  if (options.offscreen) {
    // Must be chosen before the video subsystem starts; overrides whatever the shell set.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
#if defined(__linux__) && !defined(__ANDROID__)
  // Asking SDL would first probe Wayland, which prints its own complaint; one line will do.
  if (!options.offscreen && !std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY")) {
    error = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
#endif
  // Touch stays touch: the input layer wants fingers and the mouse apart.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    error = std::string("no display available (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (!options.offscreen) {
    // SDL falls back to its offscreen driver where there is no display; a player would
    // get an invisible window. Only an explicit SDL_VIDEODRIVER may choose it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
      error = "no display available";
      return nullptr;
    }
  }
  std::unique_ptr<Window> w(new Window());
  w->offscreen_ = options.offscreen;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
  if (options.resizable && !options.offscreen) flags |= SDL_WINDOW_RESIZABLE;

  std::string lastError;
  for (const ContextKind& kind : kContextKinds) {
    if (options.gles && !kind.gles) continue;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The renderer draws the 3D view offscreen with a depth buffer of its own; one on the
    // screen would only keep the software rasteriser off its fast path for the screen.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!w->window_) {
      lastError = SDL_GetError();
      continue;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_) {
      w->gles_ = kind.gles;
      break;
    }
    lastError = SDL_GetError();
    SDL_DestroyWindow(w->window_);
    w->window_ = nullptr;
  }
  if (!w->context_) {
    error = "no OpenGL 3.3 or OpenGL ES 3.0 context (" + lastError + ")";
    return nullptr;  // the destructor shuts the subsystems down again
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // The libraries are loaded and started, the driver's among them: most of what the loader
  // and their start-up touched will not be used again (LLVM's code alone, 40 MB of it).
  const std::string maps = LibraryPages::memoryMap();
  LibraryPages::fromMaps(maps, "").release();
  w->compilerPages_ = LibraryPages::fromMaps(maps, "libLLVM");
  const bool wantVsync = options.vsync && !options.offscreen;
  w->vsync_ = wantVsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!wantVsync) SDL_GL_SetSwapInterval(0);
  if (wantVsync && !w->vsync_) log::warn("window: no vsync (", SDL_GetError(), "); frames are paced by the loop");
  if (!options.offscreen) SDL_SetWindowMinimumSize(w->window_, 320, 200);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  log::info("window: ", SDL_GetCurrentVideoDriver(), ", GL ", version ? version : "?", " on ",
            renderer ? renderer : "?");
  return w;
}

Window::~Window() {
  if (lastFrameDone_) glDeleteSync(static_cast<GLsync>(lastFrameDone_));
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

void Window::swap() {
  // A swap of the offscreen driver's surface does nothing: it neither hands the frame's
  // drawing to the rasteriser nor waits for it, as a swap to a screen does. Without
  // the flush a screen without a 3D view piles every frame's commands up in the driver
  // (hundreds of megabytes a minute); without the wait the loop runs frames ahead of
  // the rasteriser and each one queued holds its binned triangles.
  glFlush();
  SDL_GL_SwapWindow(window_);
  if (lastFrameDone_) {
    auto* done = static_cast<GLsync>(lastFrameDone_);
    glClientWaitSync(done, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);  // a second at most
    glDeleteSync(done);
  }
  lastFrameDone_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Every two seconds at 60 frames a second: one call, which costs next to nothing when
  // nothing was compiled since; the compiler's pages come back when a shader variant is.
  if (++swapsSinceRelease_ >= 120) {
    swapsSinceRelease_ = 0;
    compilerPages_.release();
  }
}

bool Window::withScratchContext(const std::function<void()>& work) {
  // The attributes the window's context was made with are still set.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  SDL_GLContext scratch = SDL_GL_CreateContext(window_);
  if (!scratch || SDL_GL_MakeCurrent(window_, scratch) != 0) {
    if (scratch) SDL_GL_DeleteContext(scratch);
    SDL_GL_MakeCurrent(window_, context_);
    return false;
  }
  work();
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_DeleteContext(scratch);
  return true;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

}  // namespace engine
