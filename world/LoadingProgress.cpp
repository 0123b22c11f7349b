/*
 * Turns the progress of world generation into the bar value and text of the loading overlay.
 * RefreshWorldGeneration takes a snapshot from the grid, the generator and the party,
 * LoadingLineOf picks one line from it, and that line goes to the overlay's slot. Nothing is
 * remembered between refreshes here, so each one rests on the current figures alone.
 */
#include "world/LoadingProgress.h"

#include "generator/HexWorldGenerator.h"
#include "model/enums/MapEnums.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "world/WindowSlots.h"

namespace Kelvarin::Game {

// The order of the tests decides: the first fraction below 1 wins, whatever later ones hold.
// Chunks 1, cells 0.4 and islands 0 give 0.4 with the hexagon text.
std::optional<LoadingLine> LoadingLineOf(const GenerationProgress& p) {
  if (p.chunks < 1) return LoadingLine{p.chunks, "Preparing Chunks ..."};
  if (p.cells < 1) return LoadingLine{p.cells, "Creating Hexagons ..."};
  if (p.islands < 1) return LoadingLine{p.islands, "Generating Islands ..."};
  // Only a loaded game waits on players; it skips resources and rivers below.
  if (p.loadedGame && p.players < 1) return LoadingLine{p.players, "Placing Cities and Troops ..."};
  if (p.forests < 1) return LoadingLine{p.forests, "Placing Forests ..."};
  if (!p.loadedGame && p.resources < 1) return LoadingLine{p.resources, "Placing Resources ..."};
  if (!p.loadedGame && p.rivers < 1) return LoadingLine{p.rivers, "Creating Rivers ..."};
  // 150 cities and 500 units.
  if (!p.loadedGame && p.testPerformances)
    return LoadingLine{static_cast<float>(p.perfGenDone) / 650.0f, "Performance Test in Progress ...", false};
  return std::nullopt;
}

void LoadingOverlay::Show(const std::string& text, bool withProgressBar, bool withSpriteAnimation,
                          bool blockBackground) const {
  if (WorldLoadingSlot* loading = WorldLoadingSlot::Instance())
    loading->ShowLoading(text, withProgressBar, withSpriteAnimation, blockBackground);
}

void LoadingOverlay::RefreshWorldGeneration(const Hex::HexWorldGenerator* generator) const {
  WorldLoadingSlot* loading = WorldLoadingSlot::Instance();
  if (!loading) return;
  // Fractions start at 1, so a missing grid or generator counts as finished phases.
  GenerationProgress p;
  if (const Hex::HexGrid* grid = Hex::HexGrid::Instance()) {
    p.chunks = grid->ChunksGenerationProgress();
    p.cells = grid->CellGenerationProgress();
  }
  if (generator) {
    p.islands = generator->GenerationProgression();
    p.players = generator->PlayerProgression();
    p.forests = generator->ForestsProgression();
    p.resources = generator->PlaceResourcesProgression();
    p.rivers = generator->RiversProgression();
  }
  // Without a party both flags stay false, which selects the new-game phases.
  if (const Party* party = Global::party.get()) {
    p.loadedGame = party->worldParam.worldType == Hex::HexWorldTypeEnum::Load;
    p.testPerformances = party->testPerformances;
  }
  // LoadingLineOf divides this by 650, so 325 gives a half-full bar.
  p.perfGenDone = perfGenDone;
  const std::optional<LoadingLine> line = LoadingLineOf(p);
  // The overlay keeps its last bar and text; it is not hidden here.
  if (!line) return;
  // A key without a translation leaves the text shown; the bar moves all the same.
  std::optional<std::string> text = line->key;
  if (line->translate) text = Utils::TranslationManager::GetTranslation(line->key);
  loading->RefreshLoading(line->value, text);
}

}  // namespace Kelvarin::Game
