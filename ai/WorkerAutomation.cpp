/*
 * Plays one turn of a worker's automatic improvement, and decides whether movements are worth
 * animating for the user. DoAutoImprove keeps or chooses a target cell, walks there and starts
 * work on arrival. A worker that stops short keeps its target and stands in the owner's
 * autoImproveUnits list, so a later call resumes the walk.
 */
#include <algorithm>

#include "ai/AutomationSlots.h"
#include "ai/UnitAutomation.h"
#include "ai/UnitTurn.h"
#include "model/hex/HexCell.h"
#include "model/party/Player.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "model/enums/UnitEnums.h"

namespace Kelvarin::AI {

using Game::Player;
using Game::Unit;
using Game::UnitActionEnum;
using Hex::HexCell;

bool IsShownToUser(const HexCell* cell) {
  const Player* user = Game::UserPlayer();
  if (!cell || !user) return false;
  // A negative index becomes a huge unsigned value, so the range check below catches it too.
  const auto i = static_cast<std::size_t>(cell->index);
  if (i >= user->visibility.size() || !user->visibility[i]) return false;
  const AutomationSlot* hooks = AutomationSlot::Instance();
  return hooks && hooks->IsCellVisibleOnScreen(*cell);
}

Engine::Engine::FrameWatch WatchWhileShown(bool shown) {
  Engine::Engine* engine = shown ? Engine::Engine::Current() : nullptr;
  // The watch lasts as long as the returned object, so the caller has to keep it in a variable for
  // the whole wait.
  return engine ? engine->WatchFrames() : Engine::Engine::FrameWatch{};
}

namespace {

// Also sweeps out handles whose unit is gone, so the list does not gather dead entries.
void Unlist(Player& owner, const Unit& unit) {
  auto& list = owner.autoImproveUnits;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Engine::Handle<Unit>& h) { return !h || h.Get() == &unit; }),
             list.end());
}

void List(Player& owner, Unit& unit) {
  auto& list = owner.autoImproveUnits;
  const bool listed = std::any_of(list.begin(), list.end(),
                                  [&](const Engine::Handle<Unit>& h) { return h.Get() == &unit; });
  if (!listed) list.emplace_back(&unit);
}

// A new target and the first steps toward it; false when there is none or no way there.
bool ChooseAndWalk(Unit& unit, bool fast) {
  HexCell* target = FindBestPlaceToImprove(unit);
  // Stored even when the walk then fails or nothing was found; the callers answer a false with
  // GiveUp, which clears it.
  unit.targetCell = Engine::Handle<HexCell>(target);
  return target && unit.MoveTo(target, fast);
}

// With the target cleared, the next DoAutoImprove starts from a fresh choice.
void GiveUp(Unit& unit) {
  unit.Idle();
  if (unit.player) Unlist(*unit.player, unit);
  unit.SetCurrentAction(UnitActionEnum::None);
  unit.targetCell.Reset();
}

}  // namespace

Engine::Routine DoAutoImprove(Engine::Handle<Unit> handle) {
  Unit* unit = handle.Get();
  if (!unit || !unit->player) co_return;
  Player* owner = unit->player;
  // Decided once from the starting cell; the speed and the frame watch follow it even if the
  // worker walks out of view.
  const bool shown = IsShownToUser(unit->Location());
  const bool fast = !shown;
  if (shown && unit->player == Game::UserPlayer())
    if (AutomationSlot* hooks = AutomationSlot::Instance()) hooks->MoveToObjectSlowly(unit->MainObject(), 0.1f);

  // Whether a unit that stops short goes on the list of workers on their way.
  bool listIfShort = true;
  if (!unit->targetCell) {
    if (!ChooseAndWalk(*unit, fast)) {
      GiveUp(*unit);
      co_return;
    }
  } else if (unit->CanImprove(unit->targetCell.Get())) {
    // A target that is still good but can no longer be reached is dropped for a new one.
    if (unit->MoveTo(unit->targetCell.Get(), fast)) {
      listIfShort = false;  // already listed where it was
    } else {
      Unlist(*owner, *unit);
      if (!ChooseAndWalk(*unit, fast)) {
        GiveUp(*unit);
        co_return;
      }
    }
  } else {
    Unlist(*owner, *unit);
    if (!ChooseAndWalk(*unit, fast)) {
      GiveUp(*unit);
      co_return;
    }
  }

  {
    const Engine::Engine::FrameWatch watch = WatchWhileShown(shown);
    while (unit->isMoving) {
      co_await Engine::EndOfFrame();
      // The plain pointer is worthless after a wait, so it is renewed from the handle before
      // isMoving is read again.
      unit = handle.Get();
      if (!unit) co_return;
    }
  }
  // The owner is read again after the walk: a record held across frames may have gone.
  owner = unit->player;
  if (!owner) co_return;
  HexCell* target = unit->targetCell.Get();
  if (target && unit->Location() == target) {
    Unlist(*owner, *unit);
    unit->targetCell.Reset();
    const Game::TerrainImprovementType* improvement = GetBestImprovementType(*unit);
    if (!improvement) {
      GiveUp(*unit);
      co_return;
    }
    // WorkTime is given only the unit, so the improvement has to be set before the time is worked
    // out.
    unit->currentImprovement = improvement;
    unit->improvementTime = WorkTime(*unit);
    unit->AutoImprove();
    co_return;
  }
  if (listIfShort) List(*owner, *unit);
}

}  // namespace Kelvarin::AI
