// Ordering a move, moving along a path (at once or walked frame by frame), revealing the
// map on the way and first contacts between civilizations; the flight, circling and
// turning routines combat uses.
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/hex/HexGrid.h"
#include "model/rules/GameData.h"
#include "model/units/BusyFlag.h"
#include "model/units/PathSearch.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/units/UnitSlots.h"

namespace Kelvarin::Game {

using Engine::Quat;
using Engine::Vec3;
using Hex::HexCell;

namespace {

// At t = 0 the result is a and at t = 1 it is c; b only pulls the curve towards itself. Halfway
// the weights are 0.25, 0.5 and 0.25.
Vec3 BezierPoint(Vec3 a, Vec3 b, Vec3 c, float t) {
  const float r = 1.0f - t;
  return a * (r * r) + b * (2.0f * r * t) + c * (t * t);
}

// The direction of travel along the curve, going from b - a to c - b, doubled. Where two
// neighbouring points coincide it is zero at that end, which Face ignores.
Vec3 BezierDerivative(Vec3 a, Vec3 b, Vec3 c, float t) {
  return ((b - a) * (1.0f - t) + (c - b) * t) * 2.0f;
}

Quat Slerp(Quat a, Quat b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation, so flipping b on a negative dot product
  // makes the turn take the shorter way round.
  if (dot < 0) {
    b = Quat(-b.x, -b.y, -b.z, -b.w);
    dot = -dot;
  }
  float wa = 1.0f - t, wb = t;
  // Nearly equal rotations keep the linear weights: the sine of so small an angle would be a
  // divisor close to zero, and rounding could lift the dot product above 1, where acos has no
  // result.
  if (dot < 0.9995f) {
    const float theta = std::acos(dot);
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quat(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
      .Normalized();
}

Vec3 CellPosition(const HexCell* cell) { return cell->GetTransform().Position(); }

// Yaw in degrees of a rotation, for the unit's Orientation.
float YawOf(Quat q) {
  // With this argument order a heading along +z gives 0 and one along +x gives 90.
  const Vec3 f = q * Vec3::Forward();
  return std::atan2(f.x, f.z) * 57.29577951f;
}

// Height is removed so that the unit stays upright. A direction without a horizontal part cannot
// be normalized and leaves the rotation as it was.
void Face(Engine::Transform& t, Vec3 direction) {
  direction.y = 0;
  if (direction.SquaredLength() > 1e-12f) t.SetRotation(Quat::LookRotation(direction.Normalized()));
}

}  // namespace

// ---- revealing and meeting ----

std::vector<HexCell*> Unit::Reveal(HexCell* from) {
  std::vector<HexCell*> cells;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !from || !player) return cells;
  cells = grid->GetVisibleCells(from, visibilityRange);
  // The cells are returned even when no world component is registered, so TravelPath can still
  // make contacts from them.
  if (UnitWorldSlot* hooks = UnitWorldSlot::Instance()) hooks->SetVisibility(cells, *player, true);
  return cells;
}

namespace {

void MakeContact(Player& p, Player& q, bool tellOthers) {
  if (&p == &q) return;
  const std::shared_ptr<Diplomacy> d = p.GetDiplomacy(q);
  // Only an Unknown relation changes, so a second meeting does nothing and a war or an alliance is
  // never overwritten.
  if (!d || d->Type() != DiplomacyTypeEnum::Unknown) return;
  const GameData* data = GameData::instance.get();
  const DiplomacyType* none = data ? data->GetDiplomacyType(DiplomacyTypeEnum::None) : nullptr;
  if (!none) return;
  d->diplomacy = none;
  Player* user = UserPlayer();
  if (UnitWorldSlot* hooks = UnitWorldSlot::Instance()) {
    // The list grows only when the user is one of the two; a contact between two other players
    // stays out of it.
    if (&q == user)
      hooks->AddPlayerToList(p);
    else if (&p == user)
      hooks->AddPlayerToList(q);
  }
  if (tellOthers && IsNetworkParty())
    if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->MeetCivilization(p, q);
}

// Every other player who has seen the cell meets the unit's owner.
void ContactViewers(Player& p, const HexCell* cell, bool tellOthers) {
  Party* party = CurrentParty();
  if (!party || !cell) return;
  // A negative index becomes a huge unsigned number, which the size test below rejects as well.
  const auto index = static_cast<std::size_t>(cell->index);
  for (const auto& q : party->players)
    if (q && q.get() != &p && index < q->visibility.size() && q->visibility[index]) MakeContact(p, *q, tellOthers);
}

// The owners of what the unit now sees meet its owner: a city's territory speaks for its
// cells, else the units standing on a cell.
void ContactThrough(Player& p, const std::vector<HexCell*>& cells, bool tellOthers) {
  for (const HexCell* cell : cells) {
    if (Player* owner = TerritoryOwner(cell)) {
      if (owner != &p) MakeContact(p, *owner, tellOthers);
      // Units standing inside a territory are not looked at, even when they belong to a third
      // player.
      continue;
    }
    const Unit* first = FirstUnitOn(cell);
    if (!first || first->player == &p) continue;
    for (const auto& h : cell->units)
      if (const Unit* u = UnitOf(h); u && u->player) MakeContact(p, *u->player, tellOthers);
  }
}

}  // namespace

// Compares just the two cells given: the walk calls it for each step, while a move at once passes
// only start and end, so water crossed in between swaps nothing.
void Unit::SwapBoatModel(const HexCell* from, const HexCell* to) {
  if (Dimension() != UnitDimensionEnum::Land || !from || !to) return;
  UnitWorldSlot* hooks = UnitWorldSlot::Instance();
  if (!hooks) return;
  if (from->IsUnderwater() && !to->IsUnderwater())
    hooks->RevertLandUnitFromBoat(*this);
  else if (!from->IsUnderwater() && to->IsUnderwater())
    hooks->TransformLandUnitInBoat(*this);
}

// Reads the carrier's location, so it must run after that has been set to the cell of arrival.
void Unit::CarryPassengers() {
  HexCell* cell = location.Get();
  for (const auto& h : unitTransported)
    if (Unit* u = h.Get()) u->SetLocation(cell);
}

// ---- ordering and moving ----

bool Unit::MoveTo(HexCell* cell, bool fast) {
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  if (!grid || !Hex::FindPath(*grid, location.Get(), cell, *this, false)) return false;
  const std::vector<HexCell*> path = Hex::GetPath(*grid, true);
  std::vector<HexCell*> kept;
  int sum = 0;
  // The first cell is the unit's own and costs nothing. With 20 points and steps of 10, 10 and 10,
  // the own cell and two more are kept, and the exact match ends the loop.
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) sum += path[i]->cost;
    if (sum > currentMovePoints_) break;
    kept.push_back(path[i]);
    if (i > 0 && sum == currentMovePoints_) break;
  }
  // When not even the first step is affordable nothing is moved, sent or spent, yet the result is
  // still true because a path exists.
  if (kept.size() > 1) {
    Move(std::move(kept), fast, false);
    SetCurrentMovePoints(currentMovePoints_ - sum);
  }
  return true;
}

void Unit::Move(std::vector<HexCell*> path, bool fast, bool fromNet) {
  if (path.size() < 2 || !path.front() || !path.back()) return;
  // A carried unit that moves by itself (ashore after a fight, into a captured city) has
  // left its boat; the boat's next move must not take it along.
  if (transportedInUnit) {
    LeaveTransport();
    MainObject().SetActive(true);
  }
  isMoving = true;
  moveFromNet_ = fromNet;
  pathToTravel = std::move(path);
  // The others are told before the move is carried out here. A move that came from the network is
  // not sent again, or it would echo between the players.
  if (!fromNet && IsNetworkParty())
    if (UnitProtocolSlot* net = UnitProtocolSlot::Instance()) net->MoveUnit(*this, pathToTravel);

  if (!fast) {
    if (UnitSoundPlayer* sound = audioSource.Get()) {
      sound->clip = type ? type->moveSound : std::string();
      if (!sound->clip.empty()) sound->Play();
    }
    if (StartRoutine(TravelPath(false), "TravelPath")) return;
    // A hidden unit cannot walk; it arrives at once rather than stay busy for good.
  }

  HexCell* start = location.Get();
  HexCell* end = pathToTravel.back();
  if (start) start->RemoveUnit(this);
  location = end;
  end->AddUnit(static_cast<Hex::HexUnit*>(this));
  PlaceOn(end);
  // Starts at the second cell, as the first is where the unit already stood.
  for (std::size_t i = 1; i < pathToTravel.size(); ++i) Reveal(pathToTravel[i]);
  pathToTravel.clear();
  if (player) ContactViewers(*player, end, !fromNet);
  // Needs the start cell taken before location was changed; a null start is ignored.
  SwapBoatModel(start, end);
  CarryPassengers();
  isMoving = false;
}

Engine::Routine Unit::TravelPath(bool fast) {
  BusyFlag busy(*this, &Unit::isMoving);
  // The routine is suspended between frames while pathToTravel, a member, can be replaced, so it
  // walks its own copy.
  const std::vector<HexCell*> path = pathToTravel;
  if (path.size() < 2) co_return;
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const int maxX = grid ? grid->maxX : -1;
  const float f = fast ? boostSpeed : normalSpeed;
  // The root object carries the position, the unit's own object the facing.
  Engine::Transform& root = MainObject().GetTransform();
  Engine::Transform& self = GetTransform();

  HexCell* last = location.Get() ? location.Get() : path[0];
  currentTravelLocation = path[1];
  Vec3 c = CellPosition(path[0]);
  auto crossesSeam = [maxX](const HexCell* from, const HexCell* to) {
    return (from->xPos == 0 && to->xPos == maxX) || (from->xPos == maxX && to->xPos == 0);
  };
  // A neighbour across the map's seam lies at the far side in world space, so turning towards it
  // would face the unit the wrong way.
  if (!crossesSeam(last, path[1])) co_await LookAt(CellPosition(path[1]), f);

  PlayTrigger(moveId, moveAnimation);
  const float s = (type ? type->moveSpeed : 0.0f) * f;
  // A type without a speed crosses each curve in one frame instead of never.
  auto advance = [&](float t) {
    return s > 0 ? t + static_cast<float>(GetEngine().Time().deltaTime) * s : 1.0f;
  };
  float t = advance(0.0f);

  // Each curve runs from one border midpoint to the next, bent towards the cell between them. For
  // cells at x = 0, 10 and 20 the loop covers 0 to 5 and 5 to 15, and the final curve below covers
  // 15 to 20.
  for (std::size_t i = 1; i < path.size(); ++i) {
    HexCell* next = path[i];
    currentTravelLocation = next;
    SwapBoatModel(last, next);
    Vec3 a = c;
    Vec3 b = CellPosition(last);
    const Vec3 nextPos = CellPosition(next);
    // Across the seam the unit is put just outside the opposite edge and slides in to the centre
    // of the next cell, instead of crossing the whole map. Since b equals nextPos, c becomes that
    // centre too.
    if (last->xPos == 0 && next->xPos == maxX) {
      b = nextPos;
      a = Vec3(nextPos.x + 17.0f, CellPosition(last).y, CellPosition(last).z);
    } else if (last->xPos == maxX && next->xPos == 0) {
      b = nextPos;
      a = Vec3(nextPos.x - 17.0f, CellPosition(last).y, CellPosition(last).z);
    }
    c = (b + nextPos) * 0.5f;
    const std::vector<HexCell*> seen = Reveal(next);
    if (player) ContactThrough(*player, seen, !moveFromNet_);
    while (t < 1.0f) {
      root.SetPosition(BezierPoint(a, b, c, t));
      Face(self, BezierDerivative(a, b, c, t));
      co_await Engine::EndOfFrame();
      t = advance(t);
    }
    // The surplus is carried over to keep the pace even: t = 1.2 starts the next curve at 0.2.
    // After a long frame t can still be 1 or more, and that curve is skipped.
    t -= 1.0f;
    last = next;
  }

  // Until now the unit has stayed registered on its start cell, with currentTravelLocation telling
  // where the walk had got to.
  HexCell* start = location.Get();
  if (start) start->RemoveUnit(this);
  location = last;
  last->AddUnit(static_cast<Hex::HexUnit*>(this));
  currentTravelLocation.Reset();
  Vec3 a = c;
  Vec3 b = CellPosition(last);
  c = b;
  Reveal(last);
  while (t < 1.0f) {
    root.SetPosition(BezierPoint(a, b, c, t));
    Face(self, BezierDerivative(a, b, c, t));
    co_await Engine::NextFrame();
    t = advance(t);
  }

  // The loop stops without drawing t = 1, so the exact centre is set here.
  root.SetPosition(CellPosition(last));
  SetOrientation(YawOf(self.Rotation()));
  if (player) ContactViewers(*player, last, !moveFromNet_);
  Idle();
  MoveEnded();
  pathToTravel.clear();
  CarryPassengers();
}

Engine::Routine Unit::LookAt(Vec3 point, float factor) {
  Engine::Transform& root = GetTransform();
  const Vec3 position = MainObject().GetTransform().Position();
  point.y = position.y;
  Vec3 direction = point - position;
  // A point at the unit's own place gives no direction to turn to.
  if (direction.SquaredLength() <= 1e-12f) co_return;
  const Quat from = root.Rotation();
  const Quat to = Quat::LookRotation(direction.Normalized());
  const float angle = Engine::AngleBetween(from, to);
  if (angle > 0) {
    // The share of the whole turn made per second. An angle of 90 with a rotationSpeed of 180 and
    // a factor of 1 gives 2, so the turn takes half a second.
    const float k = factor * rotationSpeed / angle;
    float t = static_cast<float>(GetEngine().Time().deltaTime) * k;
    while (t < 1.0f) {
      root.SetRotation(Slerp(from, to, t));
      co_await Engine::NextFrame();
      t += static_cast<float>(GetEngine().Time().deltaTime) * k;
    }
  }
  root.SetRotation(to);
  SetOrientation(YawOf(to));
}

void Unit::FlyTo(Vec3 position, bool fast) {
  // Set before the routine starts so that the unit counts as moving at once; a routine that could
  // not start must not leave it so.
  isMoving = true;
  flyRoutine = StartRoutine(Fly(position, fast), "Fly");
  if (!flyRoutine) isMoving = false;
}

void Unit::RotateAroundTarget(Vec3 position, bool fast) {
  isMoving = true;
  if (!StartRoutine(RotateAround(position, fast), "RotateAround")) isMoving = false;
}

Engine::Routine Unit::Fly(Vec3 target, bool fast) {
  BusyFlag busy(*this, &Unit::isMoving);
  // This wait also keeps the routine from reaching its end, where flyRoutine is emptied, before
  // FlyTo has stored the handle there.
  co_await Engine::EndOfFrame();
  const float factor = fast ? boostSpeed : normalSpeed;
  Engine::Transform& root = GetTransform();
  while (true) {
    const Vec3 position = root.Position();
    const Vec3 toTarget = target - position;
    const float distance = toTarget.Length();
    // Worked out anew for each frame. At a distance of 10 and steps of 3 the aircraft has 7, 4 and
    // 1 left, then is set on the target rather than flying past it.
    const float step =
        (type ? type->moveSpeed : 0.0f) * factor * static_cast<float>(GetEngine().Time().deltaTime);
    // Without a speed the aircraft would never arrive; it is put there.
    if (distance <= step || step <= 0) {
      root.SetPosition(target);
      break;
    }
    root.SetPosition(position + toTarget * (step / distance));
    co_await Engine::EndOfFrame();
  }
  flyRoutine = {};
  isMoving = false;
}

Engine::Routine Unit::RotateAround(Vec3 pivot, bool fast) {
  BusyFlag busy(*this, &Unit::isMoving);
  co_await Engine::EndOfFrame();
  const float factor = fast ? boostSpeed : normalSpeed;
  Engine::Transform& root = GetTransform();
  float total = 0;
  while (total < 300.0f) {
    const float step = factor * (type ? type->moveSpeed : 0.0f) *
                       static_cast<float>(GetEngine().Time().deltaTime) * 5.0f;
    // Without a positive step the total would never reach 300 and the routine would not end.
    if (step <= 0) break;
    // Turning the offset from the pivot, not the position itself, keeps the distance to the pivot
    // unchanged.
    const Vec3 around = Quat::AxisAngle(Vec3::Up(), step) * (root.Position() - pivot) + pivot;
    root.SetPosition(around);
    // The facing comes from a point two steps further round the circle, so the nose follows the
    // curve.
    const Vec3 ahead = Quat::AxisAngle(Vec3::Up(), 2.0f * step) * (around - pivot) + pivot;
    Face(root, ahead - around);
    total += step;
    co_await Engine::EndOfFrame();
  }
  isMoving = false;
}

}  // namespace Kelvarin::Game
