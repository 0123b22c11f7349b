#pragma once

#include <cstdint>

namespace Kelvarin::Engine {

// Clock readings for the current frame, in seconds. Read through Engine::Time().
struct FrameTime {
  double deltaTime = 0;          // scaled: unscaledDeltaTime * timeScale
  double unscaledDeltaTime = 0;  // length of this frame
  double time = 0;               // scaled time since start, at the start of this frame
  double unscaledTime = 0;       // unscaled time since start, at the start of this frame
  double realtimeSinceStartup = 0;  // wall clock when windowed; simulated when headless
  double timeScale = 1;          // 0 pauses scaled time; routines waiting seconds wait too
  std::uint64_t frameCount = 0;  // frames begun so far; 0 before the first frame
};

}  // namespace Kelvarin::Engine
