/*
 * Keeps a unit's scene object in step with its facing and its cell, and writes both to a map file.
 * Animation states reach the unit through its scene object and end in virtual hooks that a derived
 * unit overrides.
 */
#include "model/hex/HexUnit.h"

#include "engine/Object.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexCoordinates.h"
#include "model/enums/MapEnums.h"
#include "model/enums/UnitDimensionEnums.h"

namespace Kelvarin::Hex {

void HexUnit::SetOrientation(float degrees) {
  orientation = degrees;
  GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Engine::Vec3::Up(), degrees));
}

void HexUnit::ValidateLocation() {
  HexCell* cell = location.Get();
  if (!cell) return;
  Engine::Vec3 p = cell->GetTransform().Position();
  Game::UnitDimensionEnum dimension = Dimension();
  // Air is tested first, so a flyer over ocean gets 10, not 2. The height starts from the cell's
  // each time, so repeated calls don't add up: a cell at y 4 gives 14.
  if (dimension == Game::UnitDimensionEnum::Air) {
    p.y += 10.0f;
  } else if (dimension == Game::UnitDimensionEnum::Naval || cell->biome == HexBiomeEnum::Ocean ||
             cell->biome == HexBiomeEnum::DeepOcean) {
    p.y += 2.0f;
  }
  GetTransform().SetPosition(p);
}

void HexUnit::DestroyBase() { GetObject().Destroy(); }

void HexUnit::Save(BinaryWriter& writer) const {
  HexCell* cell = location.Get();
  (cell ? cell->coordinates : HexCoordinates{}).Save(writer);
  writer.WriteFloat(orientation);
}

void HexUnit::Load(BinaryReader&, HexGrid&) {}

HexAttackEstimate HexUnit::EstimateAttack(const HexUnit&) const { return {}; }

void AttackState::OnStateExit(Engine::Object& animated) {
  if (auto* unit = animated.GetComponent<HexUnit>()) unit->AttackEnded();
}

void DieState::OnStateEnter(Engine::Object& animated) {
  if (auto* unit = animated.GetComponent<HexUnit>()) unit->DieEnded();
}

}  // namespace Kelvarin::Hex
