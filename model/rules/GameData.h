#pragma once
// The rules catalogue: every kind of unit, building, technology, resource, biome,
// improvement, road, era, civilization, promotion, icon, advisor and country the game
// knows. It is loaded once from data/rules/ (RulesLoader.h) and installed by each scene
// as GameData::instance; every scene installs the same object, so what the new-game
// settings rewrite in place is what the game scene reads.
//
// Lookups return the first record of their list whose key equals the argument, or null;
// they never create records. During play records are read-only except for their
// translated names and descriptions, and the resource weights (SetResourceRarity).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/rules/Records.h"

namespace Kelvarin::Game {

class GameData {
 public:
  // The installed catalogue of the running scene.
  static inline std::shared_ptr<GameData> instance;
  static void Install(std::shared_ptr<GameData> data) { instance = std::move(data); }

  std::string loadingPanel;  // resource name of the loading panel template
  std::vector<Hex::HexWorldSize> worldSizes;
  std::vector<Hex::HexIslandType> islandTypes;
  std::vector<ResourceType> resourceTypes;
  std::vector<TerrainResources> terrainResources;
  std::vector<TerrainImprovementType> terrainImprovementTypes;
  std::vector<UnitType> unitTypes;
  std::vector<BuildingType> buildingTypes;
  std::vector<Era> eras;  // in era order
  std::vector<Civilization> civilizations;
  std::vector<TechnologyType> technologies;
  std::vector<UnitSymbol> unitSymbols;
  std::vector<IconType> icons;
  std::vector<CombatResultType> combatResultTypes;
  std::vector<WeaponType> weaponTypes;
  std::vector<ExplosionType> explosionTypes;
  std::vector<UnitPromotion> unitPromotions;
  std::vector<DiplomacyType> diplomacyTypes;
  std::vector<Ranking> rankings;  // indexed by rank
  std::vector<UrbanImprovementType> urbanImprovementTypes;
  std::vector<AdvisorType> advisorTypes;
  std::vector<Country> countries;
  std::string cityShield;          // template of the shield over protected cities
  std::string floatingCityModel;   // resource names of the floating city and of the boat
  std::string embarkedBoatModel;   // shown under embarked land units
  std::string armySize2Mat;        // materials marking armies of two and of three units
  std::string armySize3Mat;

  const Hex::HexWorldSize* GetWorldSize(Hex::HexWorldSizeEnum size) const;
  const Hex::HexIslandType* GetIslandType(Hex::HexIslandSizeEnum size) const;
  const ResourceType* GetResourceType(ResourceTypeEnum type) const;
  const TerrainResources* GetTerrainResources(Hex::HexBiomeEnum biome) const;
  const TerrainImprovementType* GetTerrainImprovementType(TerrainImprovementTypeEnum type) const;
  const UnitType* GetUnitType(UnitTypeEnum type) const;
  const BuildingType* GetBuildingType(BuildingTypeEnum type) const;
  const Era* GetEra(EraEnum era) const;
  const Civilization* GetCivilization(CivilizationEnum civ) const;
  const TechnologyType* GetTechnology(TechnologyTypeEnum tech) const;
  const UnitSymbol* GetUnitSymbol(UnitSymbolEnum symbol) const;
  const IconType* GetIcon(IconTypeEnum icon) const;
  const CombatResultType* GetCombatResultType(CombatResultTypeEnum type) const;
  const WeaponType* GetWeaponType(WeaponTypeEnum type) const;
  const ExplosionType* GetExplosionType(ExplosionTypeEnum type) const;
  const UnitPromotion* GetUnitPromotion(UnitPromotionEnum promo) const;
  const DiplomacyType* GetDiplomacyType(DiplomacyTypeEnum type) const;
  const Ranking* GetRanking(int level) const;  // the element at that index
  const UrbanImprovementType* GetUrbanImprovementType(UrbanImprovementTypeEnum type) const;
  const AdvisorType* GetAdvisorType(AdvisorTypeEnum type) const;
  const Country* GetCountry(std::string_view name) const;  // exact, case-sensitive

  // Mutable forms for the few writers (translation of names, resource weights).
  ResourceType* GetResourceType(ResourceTypeEnum type);
  TerrainResources* GetTerrainResources(Hex::HexBiomeEnum biome);

  // Sets the weight of every record of that resource and rebuilds the running totals
  // of every biome.
  void SetResourceRarity(ResourceTypeEnum type, int rarity);
  // Each biome's resourceRarity becomes the running totals of its resources' weights;
  // a resource without a record weighs 0.
  void RebuildResourceRarities();
};

}  // namespace Kelvarin::Game
