#pragma once
// Shared by the city sources only: the few questions about the scene and the party that
// every city operation asks.
#include <string>

#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/cities/CitySlots.h"
#include "model/hex/SceneControllerSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"

namespace Kelvarin::Game::CityDetail {

inline Party* CurrentParty() { return Global::party.get(); }

// A Lan or Online party: what changes here is sent to the others.
inline bool NetworkParty() {
  const Party* party = CurrentParty();
  return party && (party->mode == PartyModeEnum::Lan || party->mode == PartyModeEnum::Online);
}

// The game scene is building its world: nothing is sent and some refreshes wait.
inline bool Generating() {
  const Hex::HexWorldSlot* world = Hex::HexWorldSlot::Instance();
  return world && world->IsGenerating();
}

// A received change being replayed on this device: its sender sends its own record once
// the change is whole, so nothing the replay causes on the way (a re-chosen set of worked
// cells, a recomputed city) goes out again, and never a record copied before the replay
// has filled it in.
inline int& ReplayDepth() {
  thread_local int depth = 0;
  return depth;
}
class ReplayScope {
 public:
  explicit ReplayScope(bool replaying) : active_(replaying) {
    if (active_) ++ReplayDepth();
  }
  ~ReplayScope() {
    if (active_) --ReplayDepth();
  }
  ReplayScope(const ReplayScope&) = delete;
  ReplayScope& operator=(const ReplayScope&) = delete;

 private:
  bool active_;
};

// Sends only when the party is networked, the world is built and no replay runs.
inline CityProtocolSlot* Net() {
  return NetworkParty() && !Generating() && ReplayDepth() == 0 ? CityProtocolSlot::Instance()
                                                               : nullptr;
}

inline CityWorldSlot* World() { return CityWorldSlot::Instance(); }

inline const GameData* Rules() { return GameData::instance.get(); }

inline bool IsUserPlayer(const Player* player) {
  const Party* party = CurrentParty();
  return player && party && party->userPlayer.get() == player;
}

inline bool IsWater(Hex::HexBiomeEnum b) {
  return b == Hex::HexBiomeEnum::Ocean || b == Hex::HexBiomeEnum::DeepOcean ||
         b == Hex::HexBiomeEnum::Lake;
}

// The player of the current party named by (id, device id): by device id in a Lan party,
// by id otherwise; the first match, or nullptr.
inline Player* FindPlayer(int id, const std::string& deviceId) {
  const Party* party = CurrentParty();
  if (!party) return nullptr;
  const bool byDevice = party->mode == PartyModeEnum::Lan;
  for (const auto& p : party->players) {
    if (!p) continue;
    if (byDevice ? p->deviceId == deviceId : p->id == id) return p.get();
  }
  return nullptr;
}

}  // namespace Kelvarin::Game::CityDetail
