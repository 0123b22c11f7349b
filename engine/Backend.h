#pragma once

// What the frame loop asks of the platform: how long the frame lasted, input, drawing,
// and whether the user asked to quit. The headless backend is the default and what
// tests, benchmarks and batch jobs use; a windowed backend (window, input, drawing)
// plugs in here later without changing the frame loop.

#include <filesystem>
#include <string_view>

namespace Kelvarin::Engine {

class Engine;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual std::string_view Name() const = 0;
  virtual bool Windowed() const = 0;

  // Seconds since the previous frame began (the first frame: one step). Headless
  // backends return a fixed step and never sleep; windowed ones read the wall clock
  // and may wait for the target frame rate.
  virtual double BeginFrame(Engine& engine) = 0;
  // The input phase: gather events and hand them to the engine's input state.
  virtual void PollInput(Engine&) {}
  // The draw phase, after late updates.
  virtual void Draw(Engine&) {}
  // Whether Draw puts anything on a surface; when not, nothing builds drawing data.
  virtual bool Draws() const { return false; }
  // The user closed the window (or similar): the loop ends after this frame.
  virtual bool QuitRequested() const { return false; }
  // Wall-clock seconds since the backend started; headless: the simulated time.
  virtual double RealTime() const = 0;
  // Writes the last frame drawn as a PNG; false when nothing is drawn or it failed.
  virtual bool SaveScreenshot(const std::filesystem::path&) { return false; }
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(double stepSeconds = 1.0 / 60.0) : step_(stepSeconds) {}

  std::string_view Name() const override { return "headless"; }
  bool Windowed() const override { return false; }
  double BeginFrame(Engine&) override {
    elapsed_ += step_;
    return step_;
  }
  double RealTime() const override { return elapsed_; }

  double Step() const { return step_; }
  void SetStep(double seconds) { step_ = seconds; }

 private:
  double step_;
  double elapsed_ = 0;
};

}  // namespace Kelvarin::Engine
