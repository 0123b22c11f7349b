/*
 * Opens an SDL window with an OpenGL context and paces the engine's frames by the steady clock.
 * Create returns a backend only once Init has succeeded, and the destructor undoes Init in
 * reverse. BeginFrame rests while the screen is still, measures the time step and hands the screen
 * size to the graphics; PollInput empties the event queue into the input. Both use the pixel size
 * cached by RefreshSize.
 */
#include "engine/backend/WindowBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/backend/SdlInput.h"

namespace Kelvarin::Engine {

std::unique_ptr<WindowBackend> WindowBackend::Create(Log& log, const WindowOptions& options,
                                                     std::string* error) {
  std::unique_ptr<WindowBackend> b(new WindowBackend(log));
  std::string why;
  // When Init fails halfway, `b` is destroyed on return, and the destructor releases whichever of
  // window and context was made.
  if (!b->Init(options, why)) {
    if (error) *error = why;
    return nullptr;
  }
  return b;
}

bool WindowBackend::Init(const WindowOptions& o, std::string& error) {
  // Without a display server SDL would probe console and other drivers one by one,
  // which only fails slowly (and leaves what the probed modules allocated behind).
  auto set = [](const char* name) {
    // A variable that is set but empty counts as unset.
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    error = "no display ($DISPLAY and $WAYLAND_DISPLAY are unset)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no video: ") + SDL_GetError();
    return false;
  }
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Sizes are held to 1..8192: a width of 0 opens as 1, and 10000 as 8192.
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::clamp(o.width, 1, 8192), std::clamp(o.height, 1, 8192), flags);
  if (!window_) {
    error = std::string("no window: ") + SDL_GetError();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // Adaptive vsync first, then plain; some drivers offer neither, which is fine.
  if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  // The swap interval belongs to the current context, so it can only be set after the context is
  // made current.
  if (!o.vsync) SDL_GL_SetSwapInterval(0);
  RefreshSize();
  StartRenderer();
  return true;
}

// The context is made current before StopRenderer so that GL calls made there reach it, and it is
// deleted before its window.
WindowBackend::~WindowBackend() {
  if (context_) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    StopRenderer();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

void WindowBackend::RefreshSize() {
  int w = 1, h = 1;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // Never below 1, so an empty drawable is reported as 1 by 1 and a ratio of the two sizes cannot
  // divide by zero.
  width_ = std::max(1, w);
  height_ = std::max(1, h);
}

std::chrono::steady_clock::duration WindowBackend::RestBeforeFrame(bool lastFrameSkipped, bool workReady,
                                                                   std::chrono::steady_clock::time_point lastBegan,
                                                                   std::chrono::steady_clock::time_point now) {
  if (!lastFrameSkipped || workReady) return {};
  // The period is 16666 microseconds. If the last frame began 10 ms ago, 6.666 ms remain, which
  // BeginFrame cuts to 6 whole milliseconds; after 20 ms nothing remains.
  const auto next = lastBegan + std::chrono::microseconds(1000000 / 60);
  return next > now ? next - now : std::chrono::steady_clock::duration{};
}

double WindowBackend::BeginFrame(Engine& engine) {
  ForgetLastStats();
  if (started_) {
    // Sleeps until input comes or the rest has passed; its timers and routines still run.
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(RestBeforeFrame(
        engine.GetGraphics().LastFrameSkipped(), engine.Routines().WorkReady(), last_, std::chrono::steady_clock::now()));
    // With a null event SDL leaves what woke it in the queue, so PollInput still receives it.
    if (rest.count() > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(rest.count()));
  }
  // Read after the rest, so the time slept is part of `dt`. The first frame has no predecessor and
  // takes 1/60 s.
  auto now = std::chrono::steady_clock::now();
  double dt = 1.0 / 60.0;
  if (!started_) {
    started_ = true;
    start_ = now;
  } else {
    dt = std::chrono::duration<double>(now - last_).count();
  }
  last_ = now;
  engine.GetGraphics().SetScreenSize(width_, height_);
  return dt;
}

double WindowBackend::RealTime() const {
  if (!started_) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void WindowBackend::PollInput(Engine& engine) {
  SDL_Event e;
  SdlSurfaceSize size;
  // Window units and pixels differ on a high-DPI display (1280 units may be 2560 pixels), so
  // events are delivered with both sizes.
  SDL_GetWindowSize(window_, &size.windowWidth, &size.windowHeight);
  size.pixelWidth = width_;
  size.pixelHeight = height_;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    DeliverSdlInput(e, size, engine.GetInput());
    // Shown again, uncovered or resized, the window needs its picture once more.
    if (e.type == SDL_WINDOWEVENT) engine.GetGraphics().RequestFrame();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      // Updated inside the loop, so events queued behind the resize are already delivered with the
      // new sizes.
      RefreshSize();
      engine.GetGraphics().SetScreenSize(width_, height_);
      SDL_GetWindowSize(window_, &size.windowWidth, &size.windowHeight);
      size.pixelWidth = width_;
      size.pixelHeight = height_;
    }
  }
}

void WindowBackend::MakeCurrent() {
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // Framebuffer 0 is the window's own, the one Present swaps.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WindowBackend::Present() { SDL_GL_SwapWindow(window_); }

}  // namespace Kelvarin::Engine
