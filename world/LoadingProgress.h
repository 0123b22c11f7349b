#pragma once
// What the loading overlay shows while the world is made: the first phase still under
// way gives the bar's value and the text's translation key.
#include <optional>
#include <string>

namespace Kelvarin::Hex {
class HexWorldGenerator;
}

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

// The start-up's side of the loading overlay: what it asks the window's overlay
// (`WorldLoadingSlot`) to show; nothing is shown without one.
class LoadingOverlay {
 public:
  // Made once: a later call changes neither text nor options.
  void Show(const std::string& text, bool withProgressBar, bool withSpriteAnimation, bool blockBackground) const;
  // The bar and text of the generation phase under way, from the grid, the generator
  // and the party; each frame while generating.
  void RefreshWorldGeneration(const Hex::HexWorldGenerator* generator) const;
  // Cities and units placed so far by the performance test.
  int perfGenDone = 0;
};

}  // namespace Kelvarin::Game
