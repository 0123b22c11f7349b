#pragma once
// The choosers and dialogs the orders bar opens for a unit (improvements, terraforming,
// promotions, the upgrade, the army builder). Each registers itself here while it lives;
// an empty slot reads nullptr and the bar's order does nothing (the call is noted).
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

class ImprovementChooserSlot : public Engine::Upward<ImprovementChooserSlot, "ImprovementChooserSlot"> {
 public:
  virtual ~ImprovementChooserSlot() = default;
  // The cell's improvements (with the resource's bonuses) and road kinds for the unit.
  virtual void Show(const std::vector<std::shared_ptr<TerrainImprovementType>>& improvements,
                    const std::vector<const UrbanImprovementType*>& roads, Unit& unit) = 0;
};

class TerraformChooserSlot : public Engine::Upward<TerraformChooserSlot, "TerraformChooserSlot"> {
 public:
  virtual ~TerraformChooserSlot() = default;
  virtual void Show(Unit& unit) = 0;
};

class PromotionChooserSlot : public Engine::Upward<PromotionChooserSlot, "PromotionChooserSlot"> {
 public:
  virtual ~PromotionChooserSlot() = default;
  virtual void Show(Unit& unit) = 0;
};

class UnitUpgradeSlot : public Engine::Upward<UnitUpgradeSlot, "UnitUpgradeSlot"> {
 public:
  virtual ~UnitUpgradeSlot() = default;
  virtual void Show(Unit& unit) = 0;
};

class ArmyBuilderSlot : public Engine::Upward<ArmyBuilderSlot, "ArmyBuilderSlot"> {
 public:
  virtual ~ArmyBuilderSlot() = default;
  // The army builder for the cell, with the unit chosen.
  virtual void Show(Hex::HexCell& cell, Unit& unit) = 0;
};

}  // namespace Kelvarin::Game
