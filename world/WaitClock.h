#pragma once
// The wall time and the frames shown since a wait began, for the log line that says
// what the wait cost the player (a world made or loaded, a turn's end, leaving).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/Engine.h"

namespace Kelvarin::Game {

class WaitClock {
 public:
  explicit WaitClock(Engine::Engine& engine)
      : engine_(&engine), began_(std::chrono::steady_clock::now()), frames_(engine.FramesShown()) {}
  // "0.412 s, 17 frames"
  std::string Spent() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    char text[64];
    std::snprintf(text, sizeof text, "%.3f s, %llu frames", seconds,
                  static_cast<unsigned long long>(engine_->FramesShown() - frames_));
    return text;
  }

 private:
  Engine::Engine* engine_;
  std::chrono::steady_clock::time_point began_;
  std::uint64_t frames_;
};

}  // namespace Kelvarin::Game
