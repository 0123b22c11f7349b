// Putting a unit into a transport and taking it out, under the busy flag so that nothing
// else happens while it walks, flies or sails to its place. The unit's own tests decided
// beforehand that the move is allowed; nothing is checked again here.
#include <algorithm>

#include "ai/CombatInternal.h"
#include "ai/CombatSceneSlots.h"
#include "ai/CombatSystem.h"
#include "engine/Engine.h"
#include "model/units/UnitLinks.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game {

using Hex::HexCell;
using namespace CombatDetail;

namespace {

void Join(Unit& unit, Unit& carrier) {
  carrier.unitTransported.emplace_back(&unit);
  unit.transportedInUnit = &carrier;
  unit.SetLocation(carrier.Location());
}

void Settle(Unit& unit) {
  unit.NoAction();
  unit.SetCurrentMovePoints(0);
}

}  // namespace

void CombatSystem::EmbarkUnit(Unit& unit, Unit& carrier, bool fast, bool fromNet) {
  if (unit.transportedInUnit.Get() == &carrier) return;
  if (unit.transportedInUnit) {
    unit.LeaveTransport();
    if (!fast) unit.MainObject().SetActive(true);
  }
  isAttacking = true;
  if (!fromNet && IsNetworkParty())
    if (EmbarkProtocolSlot* net = EmbarkProtocolSlot::Instance()) net->EmbarkUnit(unit, carrier);
  // An inactive combat system cannot animate; the unit still goes aboard.
  if (!fast && StartRoutine(EmbarkUnitAction(&unit, &carrier), "EmbarkUnitAction")) return;
  if (IsLand(unit))
    if (UnitWorldSlot* world = UnitWorldSlot::Instance()) world->TransformLandUnitInBoat(unit);
  Join(unit, carrier);
  isAttacking = false;
  Settle(unit);
}

void CombatSystem::DisembarkUnit(Unit& unit, HexCell& destination, bool fast, bool fromNet) {
  Unit* carrier = unit.transportedInUnit.Get();
  if (!carrier) return;
  isAttacking = true;
  unit.MainObject().SetActive(true);
  unit.LeaveTransport();
  if (!fromNet && IsNetworkParty())
    if (EmbarkProtocolSlot* net = EmbarkProtocolSlot::Instance()) net->DisembarkUnit(unit, destination);
  if (!fast && StartRoutine(DisembarkUnitAction(&unit, &destination), "DisembarkUnitAction")) return;
  if (IsLand(unit))
    if (UnitWorldSlot* world = UnitWorldSlot::Instance()) world->RevertLandUnitFromBoat(unit);
  unit.SetLocation(&destination);
  isAttacking = false;
  Settle(unit);
}

Engine::Routine CombatSystem::MoveForEmbark(Engine::Handle<Unit> unit, Engine::Handle<HexCell> cell) {
  Unit* u = unit.Get();
  HexCell* to = cell.Get();
  if (!u || !to) co_return;
  if (IsLand(*u)) {
    HexCell* from = u->Location();
    if (!from || from == to) co_return;
    u->pathToTravel = {from, to};
    u->isMoving = true;
    Engine::RoutineHandle walk = u->StartRoutine(u->TravelPath(false), "TravelPath");
    if (!walk) u->isMoving = false;
    co_await walk;
  } else if (IsAir(*u)) {
    const Engine::Vec3 target = CellPosition(*to);
    co_await u->StartRoutine(u->LookAt(target, Unit::normalSpeed), "LookAt");
    while ((u = unit.Get())) {
      Engine::Transform& root = u->MainObject().GetTransform();
      const Engine::Vec3 toTarget = target - root.Position();
      const float distance = toTarget.Length();
      const float step = (u->type ? u->type->moveSpeed : 0.0f) * static_cast<float>(GetEngine().Time().deltaTime);
      // Without a speed it would never arrive: it is put there.
      if (distance <= step || step <= 0) {
        root.SetPosition(target);
        break;
      }
      root.SetPosition(root.Position() + toTarget * (step / distance));
      co_await Engine::NextFrame();
    }
  }
}

Engine::Routine CombatSystem::EmbarkUnitAction(Engine::Handle<Unit> unit, Engine::Handle<Unit> carrier) {
  Busy busy(*this);
  Unit* c = carrier.Get();
  // Named, not a temporary of the co_await: g++ 12 destroys a conditional's temporary
  // there twice.
  Engine::Handle<HexCell> aboard;
  if (c) aboard = c->Location();
  co_await MoveForEmbark(unit, aboard);
  Unit* u = unit.Get();
  if (!u || !(c = carrier.Get())) co_return;
  Join(*u, *c);
  u->MainObject().SetActive(false);
  Settle(*u);
}

Engine::Routine CombatSystem::DisembarkUnitAction(Engine::Handle<Unit> unit,
                                                  Engine::Handle<HexCell> destination) {
  Busy busy(*this);
  co_await MoveForEmbark(unit, destination);
  Unit* u = unit.Get();
  HexCell* to = destination.Get();
  if (!u || !to) co_return;
  u->SetLocation(to);
  Settle(*u);
}

}  // namespace Kelvarin::Game
