#include "world/LoadingProgress.h"

namespace Kelvarin::Game {

std::optional<LoadingLine> LoadingLineOf(const GenerationProgress& p) {
  if (p.chunks < 1) return LoadingLine{p.chunks, "Preparing Chunks ..."};
  if (p.cells < 1) return LoadingLine{p.cells, "Creating Hexagons ..."};
  if (p.islands < 1) return LoadingLine{p.islands, "Generating Islands ..."};
  if (p.loadedGame && p.players < 1) return LoadingLine{p.players, "Placing Cities and Troops ..."};
  if (p.forests < 1) return LoadingLine{p.forests, "Placing Forests ..."};
  if (!p.loadedGame && p.resources < 1) return LoadingLine{p.resources, "Placing Resources ..."};
  if (!p.loadedGame && p.rivers < 1) return LoadingLine{p.rivers, "Creating Rivers ..."};
  // 150 cities and 500 units.
  if (!p.loadedGame && p.testPerformances)
    return LoadingLine{static_cast<float>(p.perfGenDone) / 650.0f, "Performance Test in Progress ...", false};
  return std::nullopt;
}

}  // namespace Kelvarin::Game
