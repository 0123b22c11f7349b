#pragma once

// Draws into an off-screen framebuffer on an EGL context with no window and no display
// (Mesa's surfaceless platform; its software renderer serves where no GPU is). Time
// advances by a fixed step and the loop never sleeps, as headless: tests, CI and
// `--screenshot` use it.

#include <memory>
#include <string>

#include "engine/backend/GlBackend.h"

namespace Kelvarin::Engine {

class OffscreenBackend : public GlBackend {
 public:
  // nullptr, with the reason in `error`, when no EGL device or GL 3.3 context is to be
  // had. Sizes are clamped to 1..8192.
  static std::unique_ptr<OffscreenBackend> Create(Log& log, int width, int height,
                                                  std::string* error = nullptr,
                                                  double stepSeconds = 1.0 / 60.0);
  // Whether Create would succeed here (tried once per process).
  static bool Available(std::string* reason = nullptr);
  ~OffscreenBackend() override;

  std::string_view Name() const override { return "off-screen"; }
  bool Windowed() const override { return false; }
  double BeginFrame(Engine& engine) override;
  double RealTime() const override { return elapsed_; }

 protected:
  void MakeCurrent() override;
  // No swap ends an off-screen frame: without a wait for it here, a driver that draws on
  // threads of its own (the software renderer) queues frame after frame, and the memory
  // of the queue grows as long as the loop runs.
  void Present() override;

 private:
  OffscreenBackend(Log& log, double step) : GlBackend(log), step_(step) {}
  bool Init(int width, int height, std::string& error);

  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  double step_;
  double elapsed_ = 0;
};

}  // namespace Kelvarin::Engine
