// A combat command received from another device: read, and when accepted written again.
// Any text must be refused as malformed or read into a record that names only units and
// cities that exist here; nothing may read past an end, whatever the numbers say.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/Json.h"
#include "fuzz/FuzzScene.h"
#include "model/combat/CombatInfo.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace {

using namespace Kelvarin;

// Two warriors of each player (ids 1 and 2) and the second player's city 1.
struct Scene : FuzzSupport::Scene {
  Scene() {
    const Game::UnitType& warrior = *data->GetUnitType(Game::UnitTypeEnum::Warrior);
    for (int p = 0; p < 2; ++p)
      for (int i = 0; i < 2; ++i) world->PlaceUnit(warrior, i, p, Owner(p), i + 1, true);
    world->PlaceCity(Owner(1), 1, "Target", 8, 4, 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first byte picks the party mode, so both ways of naming players are read.
  scene.party->mode = size && (data[0] & 1) ? Game::PartyModeEnum::Lan : Game::PartyModeEnum::Online;
  try {
    const Codec::JsonValue json = Codec::ParseJson(text);
    const Game::NetCombat c = Game::NetCombat::FromJson(json, *scene.party);
    if (!c.attacker || (!c.targetUnit == !c.targetCity)) __builtin_trap();
    if (c.info.damageToDefender < 0 || c.info.damageToAttacker < 0) __builtin_trap();
    for (const auto& i : c.info.interceptions)
      if (!i.unit || i.damageToAttacker < 0) __builtin_trap();
    (void)c.info.ToJson();
    if (const Codec::JsonValue* strike = json.Find("strike"))
      (void)Game::SpaceCombatInfo::FromJson(*strike, *scene.grid).ToJson();
  } catch (const Codec::CodecError&) {
    // Refused as malformed: the sender's connection would be closed.
  }
  return 0;
}
