/*
 * Answers lookups in the rules catalogue and keeps the biomes' running resource weights in step
 * with the resource records. Nearly all lookups go through one linear search that compares a key
 * field; rankings are reached by index instead. Returned pointers lead into the catalogue's own
 * vectors, so adding or removing records can invalidate them. A weight change must be followed by
 * a rebuild of the totals, which SetResourceRarity does itself.
 */
#include "model/rules/GameData.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/CombatEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game {

namespace {

// The return type follows the constness of the list: a const method gets a pointer to const, a
// mutable one a writable pointer. The expression inside decltype is never evaluated, so an empty
// list is fine and simply gives null.
template <class List, class Key, class Proj>
auto FindFirst(List& list, const Key& key, Proj proj) -> decltype(&list[0]) {
  for (auto& record : list) {
    if (proj(record) == key) return &record;
  }
  return nullptr;
}

}  // namespace

const Hex::HexWorldSize* GameData::GetWorldSize(Hex::HexWorldSizeEnum size) const {
  return FindFirst(worldSizes, size, [](auto& r) { return r.size; });
}
const Hex::HexIslandType* GameData::GetIslandType(Hex::HexIslandSizeEnum size) const {
  return FindFirst(islandTypes, size, [](auto& r) { return r.islandSize; });
}
const ResourceType* GameData::GetResourceType(ResourceTypeEnum type) const {
  return FindFirst(resourceTypes, type, [](auto& r) { return r.type; });
}
// Chosen when the catalogue itself is not const. Writing rarity through this pointer leaves the
// biome totals stale until RebuildResourceRarities runs.
ResourceType* GameData::GetResourceType(ResourceTypeEnum type) {
  return FindFirst(resourceTypes, type, [](auto& r) { return r.type; });
}
const TerrainResources* GameData::GetTerrainResources(Hex::HexBiomeEnum biome) const {
  return FindFirst(terrainResources, biome, [](auto& r) { return r.biome; });
}
// The resourceRarity of the returned record is derived data: the next rebuild overwrites it, and a
// change to resourceTypes needs a rebuild.
TerrainResources* GameData::GetTerrainResources(Hex::HexBiomeEnum biome) {
  return FindFirst(terrainResources, biome, [](auto& r) { return r.biome; });
}
const TerrainImprovementType* GameData::GetTerrainImprovementType(
    TerrainImprovementTypeEnum type) const {
  return FindFirst(terrainImprovementTypes, type, [](auto& r) { return r.type; });
}
const UnitType* GameData::GetUnitType(UnitTypeEnum type) const {
  return FindFirst(unitTypes, type, [](auto& r) { return r.type; });
}
const BuildingType* GameData::GetBuildingType(BuildingTypeEnum type) const {
  return FindFirst(buildingTypes, type, [](auto& r) { return r.type; });
}
const Era* GameData::GetEra(EraEnum era) const {
  return FindFirst(eras, era, [](auto& r) { return r.era; });
}
const Civilization* GameData::GetCivilization(CivilizationEnum civ) const {
  return FindFirst(civilizations, civ, [](auto& r) { return r.type; });
}
const TechnologyType* GameData::GetTechnology(TechnologyTypeEnum tech) const {
  return FindFirst(technologies, tech, [](auto& r) { return r.type; });
}
const UnitSymbol* GameData::GetUnitSymbol(UnitSymbolEnum symbol) const {
  return FindFirst(unitSymbols, symbol, [](auto& r) { return r.symbol; });
}
const IconType* GameData::GetIcon(IconTypeEnum icon) const {
  return FindFirst(icons, icon, [](auto& r) { return r.type; });
}
const CombatResultType* GameData::GetCombatResultType(CombatResultTypeEnum type) const {
  return FindFirst(combatResultTypes, type, [](auto& r) { return r.type; });
}
const WeaponType* GameData::GetWeaponType(WeaponTypeEnum type) const {
  return FindFirst(weaponTypes, type, [](auto& r) { return r.type; });
}
const ExplosionType* GameData::GetExplosionType(ExplosionTypeEnum type) const {
  return FindFirst(explosionTypes, type, [](auto& r) { return r.type; });
}
const UnitPromotion* GameData::GetUnitPromotion(UnitPromotionEnum promo) const {
  return FindFirst(unitPromotions, promo, [](auto& r) { return r.promotion; });
}
const DiplomacyType* GameData::GetDiplomacyType(DiplomacyTypeEnum type) const {
  return FindFirst(diplomacyTypes, type, [](auto& r) { return r.type; });
}
// With five rankings, levels 0 to 4 give a record, while -1 and 5 give null.
const Ranking* GameData::GetRanking(int level) const {
  if (level < 0 || static_cast<std::size_t>(level) >= rankings.size()) return nullptr;
  return &rankings[static_cast<std::size_t>(level)];
}
const UrbanImprovementType* GameData::GetUrbanImprovementType(UrbanImprovementTypeEnum type) const {
  return FindFirst(urbanImprovementTypes, type, [](auto& r) { return r.type; });
}
const AdvisorType* GameData::GetAdvisorType(AdvisorTypeEnum type) const {
  return FindFirst(advisorTypes, type, [](auto& r) { return r.type; });
}
const Country* GameData::GetCountry(std::string_view name) const {
  // The record is taken by reference because the view points into its name; a view into a copy
  // would dangle before the comparison.
  return FindFirst(countries, name, [](auto& r) { return std::string_view(r.name); });
}

void GameData::SetResourceRarity(ResourceTypeEnum type, int rarity) {
  // The loop goes on after a match so that duplicate records keep equal weights. A type without a
  // record changes nothing, though the totals are still rebuilt.
  for (auto& r : resourceTypes) {
    if (r.type == type) r.rarity = rarity;
  }
  RebuildResourceRarities();
}

void GameData::RebuildResourceRarities() {
  for (auto& biome : terrainResources) {
    // Clearing first makes repeated rebuilds give the same list instead of a longer one.
    biome.resourceRarity.clear();
    int total = 0;
    for (ResourceTypeEnum res : biome.resourceTypes) {
      // The lookup rule (first record) decides the weight, as it does for the generator.
      const ResourceType* record = GetResourceType(res);
      total += record ? record->rarity : 0;
      // An entry is added even for a resource without a record, so both lists keep matching
      // indices. Weights 10, 5 and 20 give 10, 15, 35; if the second has no record, they give 10,
      // 10, 30.
      biome.resourceRarity.push_back(total);
    }
  }
}

}  // namespace Kelvarin::Game
