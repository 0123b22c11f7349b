#pragma once
// What the loading overlay shows while the world is made: the first phase still under
// way gives the bar's value and the text's translation key.
#include <optional>
#include <string>

namespace Kelvarin::Game {

struct GenerationProgress {
  // Fractions 0..1 of each phase, as the grid and the generator report them.
  float chunks = 1, cells = 1, islands = 1, players = 1, forests = 1, resources = 1, rivers = 1;
  bool loadedGame = false;
  bool testPerformances = false;
  int perfGenDone = 0;
};

struct LoadingLine {
  float value = 0;
  std::string key;
  // The performance test's line is shown as it is.
  bool translate = true;
};

// Nothing once every phase is done.
std::optional<LoadingLine> LoadingLineOf(const GenerationProgress& p);

}  // namespace Kelvarin::Game
