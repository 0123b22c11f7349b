#pragma once
// What one cell yields to one player each turn (food, production, gold, research), the
// improvements and road kinds the player may still build on it, the improvement list
// with resource bonuses that the improve order and the workers rank, the orderings a
// city ranks its candidate cells by, and the removal of a cell's resource or trees.
//
// These belong with the cell but depend on players, cities and the rules, which sit
// beside the map in the model; so they are free functions taking the cell.
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Slot.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game {
class Player;
struct TerrainImprovementType;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class HexCell;
class HexGridChunk;

// One candidate cell of a city with its four yields for the city's owner.
struct HexCellProductionInfo {
  HexCell* hex = nullptr;
  int food = 0;
  int gold = 0;
  int prod = 0;
  int search = 0;

  HexCellProductionInfo() = default;
  HexCellProductionInfo(HexCell* cell, int food_, int gold_, int prod_, int search_)
      : hex(cell), food(food_), gold(gold_), prod(prod_), search(search_) {}
  void SetData(int food_, int gold_, int prod_, int search_) {
    food = food_;
    gold = gold_;
    prod = prod_;
    search = search_;
  }
};

// The cell's yields for the player: biome, river, city, improvement, the player's
// abilities, the owning city's buildings and a nearby resource extractor.
void GetResourceProduction(const HexCell& cell, int& food, int& production, int& gold,
                           int& search, const Game::Player& player);

// Improvements the player may build on the cell: the biome's list, then the kinds that
// exploit the cell's resource (seen or not), without the present one and those the
// player does not know; platforms only at sea, wells and domes only on land.
std::vector<Game::TerrainImprovementTypeEnum> GetAvailableImprovements(
    const HexCell& cell, const Game::Player& player);
// Road kinds the player may build: none under water or on mountains and snow; never the
// present one.
std::vector<Game::UrbanImprovementTypeEnum> GetAvailableUrbanImprovements(
    const HexCell& cell, const Game::Player& player);

// Removes the resource (and an improvement other than a farm that worked it); the owning
// city recomputes its numbers.
void DestroyResource(HexCell& cell);

// The world generator grows trees on a cell during play.
class TreeGrowthSlot : public Engine::Upward<TreeGrowthSlot, "TreeGrowthSlot"> {
 public:
  virtual ~TreeGrowthSlot() = default;
  virtual void AddForestToCell(HexCell& cell) = 0;
  virtual void AddJungleToCell(HexCell& cell) = 0;
};

// The mesh of the chunk's combined forest (or jungle) object, or nullptr while it has none.
Engine::Mesh* TreeMeshOf(HexGridChunk& chunk, bool jungle);
// Cuts the cell's trees out of its chunk's forest (Forest cells) or jungle (Jungle
// cells) mesh and moves the later cells' spans down; other biomes are left alone. The
// cell's own span and biome are the caller's to change.
void DestroyForest(HexCell& cell);
// Reach the world generator; nothing happens outside the game scene.
void AddForest(HexCell& cell);
void AddJungle(HexCell& cell);

}  // namespace Kelvarin::Hex

namespace Kelvarin::Utils {

// Copies of the improvements' catalogue records with the resource's bonuses added (the
// catalogue itself is never changed). Unknown kinds are skipped.
std::vector<std::shared_ptr<Game::TerrainImprovementType>> GenerateImprovementTypes(
    const std::vector<Game::TerrainImprovementTypeEnum>& improvements,
    Game::ResourceTypeEnum resource);

// Sorted copies, descending by the three yields the name lists, the first deciding.
using CellInfos = std::vector<Hex::HexCellProductionInfo>;
CellInfos SortDescendingFoodGoldProd(const CellInfos& list);
CellInfos SortDescendingGoldFoodProd(const CellInfos& list);
CellInfos SortDescendingFoodProdGold(const CellInfos& list);
CellInfos SortDescendingProdFoodGold(const CellInfos& list);
CellInfos SortDescendingGoldProdFood(const CellInfos& list);
CellInfos SortDescendingProdGoldFood(const CellInfos& list);

}  // namespace Kelvarin::Utils
