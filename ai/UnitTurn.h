#pragma once
// The step routines that play a unit's share of its owner's end of turn: the worker's
// automatic improvement (choose a cell, walk there, start the best improvement) and the
// whole end of turn (restoration, work progress, and for computer units promotion,
// upgrade and up to ten decision passes one frame apart).
//
// Both take the unit by handle: the caller's routine, not the unit's, runs them, and the
// unit may die on the way (a settler founding its city, a workboat used up, a lost
// fight). After every wait the routine looks again and ends quietly when the unit is gone.
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace Kelvarin::Hex {
class HexCell;
}
namespace Kelvarin::Game {
class Unit;
}

namespace Kelvarin::AI {

Engine::Routine DoAutoImprove(Engine::Handle<Game::Unit> unit);
Engine::Routine DoEndOfTurn(Engine::Handle<Game::Unit> unit);

// Whether the user's player has seen the cell and the map camera shows it: moves and
// fights are animated only then.
bool IsShownToUser(const Hex::HexCell* cell);

// Held while waiting for an animated fight or walk: each of its frames is drawn as it
// comes, instead of the end of turn's work budget spinning through steps in which the
// animation cannot move (no time passes in a step that is not drawn). Empty when the
// animation is not watched.
Engine::Engine::FrameWatch WatchWhileShown(bool shown);

}  // namespace Kelvarin::AI
