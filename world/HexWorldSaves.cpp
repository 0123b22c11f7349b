// The game scene's side of saved games: writing the running party, and the map
// operations the reader places a loaded game's units, cities and spies with. A load runs
// while the world is generating, so none of them sends anything.

#include "generator/SavedGameWriter.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/rules/AdvisorData.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::Game {

void HexWorld::SaveParty(const std::string& fileName) {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid) throw Hex::SavedGameError("there is no map to save");
  const std::string text =
      Hex::SavedGameText(Hex::CaptureSavedGame(*Global::party, *grid, mapCameraPosition, AdvisorData::instance));
  Hex::WriteSavedGameFile(fileName, text, Global::compressSave);
}

City* HexWorld::LoadCity(Player& owner, int size, const std::string& name, int column, int row, int id,
                         const std::vector<Hex::HexCell*>& territory, const std::vector<Hex::HexCell*>& workedCells,
                         CityManageEnum manage) {
  return PlaceCity(owner, size, name, column, row, id, &territory, &workedCells, manage, true);
}

City* HexWorld::LoadFloatingCity(Player& owner, int size, const std::string& name, int column, int row, int id) {
  return PlaceFloatingCity(owner, size, name, column, row, id, true);
}

Unit* HexWorld::LoadUnit(const UnitType& type, int column, int row, Player& owner, int id) {
  return PlaceUnit(type, column, row, owner, id, false);
}

Spy* HexWorld::LoadSpy(City& city, Player& owner, int id) { return PlaceSpy(city, owner, id, true); }

void HexWorld::LoadImprovement(Hex::HexCell& cell, const TerrainImprovementType& improvement) {
  PlaceImprovement(cell, improvement, false);
}

void HexWorld::LoadUrban(Hex::HexCell& cell, const UrbanImprovementType& urban) { PlaceUrban(cell, &urban, false); }

void HexWorld::LoadTradeRoute(const std::shared_ptr<TradeRoute>& route) { AddTradeRoute(route); }

void HexWorld::LoadResourcesExtractor(Hex::HexCell& cell) { PlaceResourcesExtractor(cell); }

}  // namespace Kelvarin::Game
