#pragma once
// The two ability records of the rules: what a civilization is good at and what a unit
// may do. Civilizations, unit types and promotions hold them; players and units share
// the same records by pointer and never change them, so code that needs other numbers
// makes a copy.
#include <memory>
#include <string>

#include "codec/Json.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Game {

struct CivilizationAbility {
  std::string name;
  CivilizationAbilityEnum ability{};
  UnitTypeEnum unitType{};
  UnitCategoryEnum unitCategory{};
  UnitDimensionEnum unitDimension = UnitDimensionEnum::None;
  UnitCombatTypeEnum unitCombatType{};
  BuildingTypeEnum buildingType{};
  BuildingCategoryEnum buildingCategory{};
  TerrainImprovementTypeEnum improvementType{};
  bool onlyForWonder = false;
  bool onlyInCapital = false;
  int production = 0;
  int gold = 0;
  int search = 0;
  int culture = 0;
  int food = 0;
  int happy = 0;
  int power = 0;
  int defense = 0;
  int hp = 0;
  int move = 0;
  int visibility = 0;
  int attackRange = 0;
  int growth = 0;
  int value = 0;
  bool productionIsPercent = false;
  bool goldIsPercent = false;
  bool searchIsPercent = false;
  bool cultureIsPercent = false;
  bool happyIsPercent = false;
  bool foodIsPercent = false;
  bool powerIsPercent = false;
  bool defenseIsPercent = false;
  bool hpIsPercent = false;
  bool growthIsPercent = false;
  bool valueIsPercent = false;

  std::shared_ptr<CivilizationAbility> GetCopy() const;
  void ResetValues();  // the fourteen bonus values to 0; filters and flags stay
  // Same object, or every field but the name equal.
  bool IsEqual(const CivilizationAbility& other) const;

  // Record form; name, onlyForWonder and onlyInCapital do not travel.
  std::string ToJson() const;
  // Reads the keys ToJson writes, in any order; unknown keys are skipped, missing ones
  // keep their defaults. Conversion failures throw Codec::JsonError.
  static std::shared_ptr<CivilizationAbility> FromJson(const Codec::JsonValue& json);
};

struct UnitAbility {
  std::string name;
  UnitAbilityTypeEnum type{};
  UnitTypeEnum againstUnitType{};
  UnitDimensionEnum againstUnitDimension = UnitDimensionEnum::None;
  UnitCombatTypeEnum againstCombatType{};
  UnitCategoryEnum againstCategory{};
  int power = 0;
  int defense = 0;
  int hp = 0;
  int mp = 0;  // tenths of a plain step
  int visibilityRange = 0;
  int attackRange = 0;
  bool powerIsPercent = false;
  bool defenseIsPercent = false;
  bool hpIsPercent = false;
  bool mpIsPercent = false;
  int value = 0;
  bool valueIsPerent = false;  // sic: the field keeps its historic spelling; JSON says valueIsPercent

  std::string ToJson() const;
  static std::shared_ptr<UnitAbility> FromJson(const Codec::JsonValue& json);

  // Same kind and the same four against-filters.
  bool IsSameSubType(const UnitAbility& other) const;
  // True when this record is at least as strong as the other one of the same kind.
  bool IsLessPowerfulThan(const UnitAbility& other) const;
};

}  // namespace Kelvarin::Game
