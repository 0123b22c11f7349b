#pragma once

// `vdn autoplay`: a whole game of computer players only, headless and without waiting
// for frames, one line per turn and a summary at the end.
//
//   vdn autoplay --seed N --players K --turns T [--size NAME] [--type NAME] [--save FILE]
//                [--stats FILE]
//   vdn autoplay --load FILE [--seed N] [--turns T] [--save FILE] [--stats FILE]
//
// With --load the saved game is continued: its file gives the players and the world.
// --stats writes one JSON line per turn (AutoplayStats) for scripts/balance-report.py.
// `vdn --screenshot F autoplay ...` draws the busiest part of the map after the last turn.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "engine/Engine.h"
#include "world/WorldScene.h"

namespace Kelvarin::App {

struct AutoplayOptions {
  Game::AutoplaySetup setup;
  int turns = 20;
  std::optional<std::string> save;
  std::optional<std::string> load;
  std::optional<std::string> stats;
  // After the last turn, the busiest part of the map drawn off-screen into this file.
  std::optional<std::string> screenshot;
  // Seconds of work a frame may do before it is drawn (Engine::SetWorkBudget); the game
  // played is the same whatever it is.
  double workBudget = Engine::Engine::kFrameWorkBudget;
};

// An error text on failure.
std::optional<std::string> ParseAutoplayOptions(const std::vector<std::string>& args, AutoplayOptions& options);

int RunAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err);

int AutoplayCommand(Context& ctx);

}  // namespace Kelvarin::App
