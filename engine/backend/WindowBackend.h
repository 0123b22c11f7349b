#pragma once

// A desktop window on SDL2 with an OpenGL 3.3 core context: the real clock, vsync where
// the driver allows it, resizing, and quitting when the window is closed.

#include <chrono>
#include <memory>
#include <string>

#include "engine/backend/GlBackend.h"

struct SDL_Window;

namespace Kelvarin::Engine {

struct WindowOptions {
  std::string title = "vdn";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool resizable = true;
};

class WindowBackend : public GlBackend {
 public:
  // nullptr, with the reason in `error`, when no display, window or context is to be had.
  static std::unique_ptr<WindowBackend> Create(Log& log, const WindowOptions& options,
                                               std::string* error = nullptr);
  ~WindowBackend() override;

  std::string_view Name() const override { return "window"; }
  bool Windowed() const override { return true; }
  double BeginFrame(Engine& engine) override;
  void PollInput(Engine& engine) override;
  bool QuitRequested() const override { return quit_; }
  double RealTime() const override;

  // How long the window waits before the next frame begins. A frame that drew nothing
  // new rests until a display period has passed since the last one began, so a still
  // screen keeps no core busy; but work that is ready to go on (a turn's end, a world
  // being made) begins its next frame at once: resting would leave the core idle for
  // the half of each frame the work budget does not use.
  static std::chrono::steady_clock::duration RestBeforeFrame(bool lastFrameSkipped, bool workReady,
                                                             std::chrono::steady_clock::time_point lastBegan,
                                                             std::chrono::steady_clock::time_point now);

  // Asks the loop to end after this frame, as closing the window does.
  void RequestQuit() { quit_ = true; }

 protected:
  void MakeCurrent() override;
  void Present() override;

 private:
  explicit WindowBackend(Log& log) : GlBackend(log) {}
  bool Init(const WindowOptions& options, std::string& error);
  void RefreshSize();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool quit_ = false;
  bool started_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace Kelvarin::Engine
