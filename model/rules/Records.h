#pragma once
// The record kinds of the rules catalogue. Fields keep the order the rules data was
// designed in; sprites, models, sounds and materials are resource names, mapped to art
// by the rendering side. Records are shared by pointer and read-only during play (see
// GameData for the few exceptions).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/rules/Abilities.h"

namespace Kelvarin::Hex {

struct HexWorldSize {
  std::string name;
  HexWorldSizeEnum size = HexWorldSizeEnum::VerySmall;
  int xSize = 0;
  int zSize = 0;
};

struct HexIslandType {
  std::string name;
  HexIslandSizeEnum islandSize = HexIslandSizeEnum::None;
  int minSizeX = 0;
  int minSizeZ = 0;
  int maxSizeX = 0;
  int maxSizeZ = 0;
};

}  // namespace Kelvarin::Hex

namespace Kelvarin::Game {

struct TerrainImprovementType {
  std::string name;
  TerrainImprovementTypeEnum type{};
  std::string icon;
  std::string modelFile;
  int food = 0;
  int production = 0;
  int gold = 0;
  int search = 0;
  bool randomRotation = false;

  // A new record with every field copied, for code that adds bonuses.
  std::shared_ptr<TerrainImprovementType> GetCopy() const;
};

struct ResourceType {
  std::string name;
  ResourceTypeEnum type{};
  int rarity = 0;  // weight in percent
  std::string icon;
  // The improvements that exploit the resource, each with the bonus shown with it.
  std::vector<TerrainImprovementType> improvements;
  std::string modelFile;
  bool randomRotation = false;
  std::string matOnMap;
};

struct Terraforming {
  std::string name;
  Hex::HexBiomeEnum biome = Hex::HexBiomeEnum::None;  // target
  int time = 0;                                       // turns
};

// The rules of one biome.
struct TerrainResources {
  std::string name;
  Hex::HexBiomeEnum biome = Hex::HexBiomeEnum::None;
  std::string icon;
  int moveCost = 0;      // tenths of a plain step
  int bonusDefense = 0;  // percent added to the defence of what stands here
  std::vector<ResourceTypeEnum> resourceTypes;
  std::vector<TerrainImprovementTypeEnum> improvementTypes;
  // Running totals of the weights of resourceTypes: entry i is the sum of the first i+1.
  std::vector<int> resourceRarity;
  std::vector<Terraforming> terraformings;
};

// A road kind.
struct UrbanImprovementType {
  std::string name;
  UrbanImprovementTypeEnum type{};
  std::string icon;
  std::string material;
  int moveCostReduce = 0;  // divisor of the move cost along such a road
};

struct UnitType {
  std::string name;
  UnitTypeEnum type{};
  UnitCategoryEnum category{};
  UnitDimensionEnum dimension = UnitDimensionEnum::None;
  UnitCombatTypeEnum combatType{};
  UnitSymbolEnum symbol{};
  BuildingTypeEnum buildingRequired{};
  ResourceTypeEnum resourceRequired{};
  UnitTypeEnum unitUpgrade{};
  std::string modelFile;
  std::string modelFileTextured;
  std::string icon;
  std::string image;
  int power = 0;
  int defense = 0;
  int movePoints = 0;  // tenths of a plain step
  int hitPoints = 0;
  float moveSpeed = 0;
  int visibilityRange = 0;
  int attackRange = 0;
  int constructionCost = 0;
  int xp = 0;
  WeaponTypeEnum weaponType{};
  int numWeapons = 0;
  ExplosionTypeEnum explosionType{};
  int numExplosions = 0;
  std::string moveSound;
  int transportCapacity = 0;
  std::vector<UnitActionEnum> actions;
  std::vector<std::shared_ptr<UnitAbility>> abilities;
  std::vector<UnitTypeEnum> transportUnitTypes;
  std::vector<UnitDimensionEnum> transportUnitDimensions;
};

struct BuildingType {
  std::string name;
  BuildingTypeEnum type{};
  BuildingTypeEnum buildingRequired{};
  BuildingCategoryEnum category{};
  BuildingTypeEnum replaceBuilding{};
  CivilizationEnum onlyForCivilization{};
  std::string modelFile;
  std::string icon;
  int constructionCost = 0;
  int gold = 0;
  int search = 0;
  int production = 0;
  int food = 0;
  int happy = 0;
  int defense = 0;
  int culture = 0;
  int maintenanceCost = 0;
  int hp = 0;
  int energy = 0;  // energy supplied
  int spyDefense = 0;
  int expPoints = 0;
  UnitDimensionEnum expDimension = UnitDimensionEnum::None;
  UnitCategoryEnum expCategory{};
  bool isUniqueInCivilization = false;
  bool isUniqueInWorld = false;
  bool goldIsPercent = false;
  bool searchIsPercent = false;
  bool productionIsPercent = false;
  bool foodIsPercent = false;
  bool happyIsPercent = false;
  bool defenseIsPercent = false;
  bool cultureIsPercent = false;
  bool hpIsPercent = false;
  int bonusProductionLandUnit = 0;
  int bonusProductionNavalUnit = 0;
  int bonusProductionAirUnit = 0;
  std::string description;
  TerrainImprovementTypeEnum improvementRequired{};
  std::vector<ResourceTypeEnum> resourceRequired;
  bool onlyForFloatingCity = false;
  bool onlyOnMoon = false;
  int energyRequired = 0;  // energy consumed
};

struct TechnologyType {
  std::string name;
  std::string description;
  std::string icon;
  TechnologyTypeEnum type{};
  TechnologyCategoryEnum category{};
  EraEnum era = EraEnum::None;
  int cost = 0;  // research points
  std::vector<BuildingTypeEnum> buildings;
  std::vector<UnitTypeEnum> units;
  std::vector<TerrainImprovementTypeEnum> improvements;
  std::vector<UrbanImprovementTypeEnum> urbans;
  std::vector<ResourceTypeEnum> resourcesRevealed;
  std::vector<TechnologyTypeEnum> leadsTo;
  std::vector<TechnologyTypeEnum> requiredTechs;
  Engine::Vec2 techTreePos;
};

struct CitySize {
  int size = 0;  // population threshold
  std::string icon;
  std::string modelFile;
};

struct Era {
  std::string name;
  EraEnum era = EraEnum::None;
  std::vector<CitySize> citySizes;  // ordered by threshold

  // The stage before the first whose threshold exceeds size; the last when none does;
  // the first when size is below the second stage's threshold. Null without stages.
  const CitySize* GetCitySize(int size) const;
};

struct Civilization {
  std::string name;
  CivilizationEnum type{};
  std::string iconFile;
  std::string fullImageFile;
  std::string countryIcon;
  std::string leader;
  std::vector<std::string> cities;  // in the order they are given out
  std::vector<std::shared_ptr<CivilizationAbility>> abilities;
  std::vector<BuildingTypeEnum> uniqueBuidings;  // sic: the historic spelling of the field
  std::vector<UnitTypeEnum> uniqueUnits;
};

struct UnitPromotion {
  std::string name;
  UnitPromotionEnum promotion{};
  std::vector<UnitTypeEnum> unitTypes;
  std::vector<UnitDimensionEnum> dimensions;
  std::vector<UnitCombatTypeEnum> combatTypes;
  std::vector<UnitCategoryEnum> categories;
  std::vector<UnitPromotionEnum> requiredPromo;
  std::vector<UnitPromotionEnum> leadsTo;
  std::shared_ptr<UnitAbility> ability;
};

struct UnitSymbol {
  std::string name;
  UnitSymbolEnum symbol{};
  std::string material;
};

struct IconType {
  std::string name;
  IconTypeEnum type{};
  std::string icon;
};

struct CombatResultType {
  std::string name;
  CombatResultTypeEnum type{};
};

struct WeaponType {
  std::string name;
  WeaponTypeEnum type{};
  std::string prefabFile;  // stored template; empty for a weapon that is only a sound
  std::string sound;
  float minWait = 0.2f;
  float maxWait = 0.6f;
};

struct ExplosionType {
  std::string name;
  ExplosionTypeEnum type{};
  std::string prefabFile;
};

struct DiplomacyType {
  std::string name;
  DiplomacyTypeEnum type = DiplomacyTypeEnum::Unknown;
  std::string icon;
};

struct Ranking {
  std::string icon;  // badge of a unit's rank
};

struct AdvisorType {
  std::string name;
  AdvisorTypeEnum type{};
  std::string iconFile;
};

struct Country {
  std::string name;  // lower-case country code
  std::string fileIcon;
};

}  // namespace Kelvarin::Game
