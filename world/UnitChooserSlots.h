#pragma once
// The choosers and dialogs the orders bar opens for a unit (improvements, terraforming,
// promotions, the upgrade, the army builder). Each registers itself here while it lives;
// an empty slot reads nullptr and the bar's order does nothing.
#include <memory>
#include <vector>

#include "engine/Slot.h"

namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class Unit;
struct TerrainImprovementType;
struct UrbanImprovementType;

class ImprovementChooserHooks : public Engine::Upward<ImprovementChooserHooks, "UIImprovement"> {
 public:
  virtual ~ImprovementChooserHooks() = default;
  // The cell's improvements (with the resource's bonuses) and road kinds for the unit.
  virtual void Show(const std::vector<std::shared_ptr<TerrainImprovementType>>& improvements,
                    const std::vector<const UrbanImprovementType*>& roads, Unit& unit) = 0;
};

class TerraformChooserHooks : public Engine::Upward<TerraformChooserHooks, "UITerraforming"> {
 public:
  virtual ~TerraformChooserHooks() = default;
  virtual void Show(Unit& unit) = 0;
};

class PromotionChooserHooks : public Engine::Upward<PromotionChooserHooks, "UIPromotions"> {
 public:
  virtual ~PromotionChooserHooks() = default;
  virtual void Show(Unit& unit) = 0;
};

class UnitUpgradeHooks : public Engine::Upward<UnitUpgradeHooks, "UIUnitUpgrade"> {
 public:
  virtual ~UnitUpgradeHooks() = default;
  virtual void Show(Unit& unit) = 0;
};

class ArmyBuilderHooks : public Engine::Upward<ArmyBuilderHooks, "UIArmy"> {
 public:
  virtual ~ArmyBuilderHooks() = default;
  // The army builder for the cell, with the unit chosen.
  virtual void Show(Hex::HexCell& cell, Unit& unit) = 0;
};

}  // namespace Kelvarin::Game
