// A unit received from another device: read, then merged into a live unit, then written
// again. Any record must be refused as malformed or applied; nothing may read or write
// past an end, whatever the text says.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/Json.h"
#include "fuzz/FuzzScene.h"
#include "model/units/NetUnit.h"
#include "model/units/Unit.h"
#include "model/enums/UnitTypeEnums.h"

namespace {

using namespace Kelvarin;

// The first player's warrior (id 1) and trireme (id 2), and its city 1 for a home.
struct Scene : FuzzSupport::Scene {
  Scene() {
    world->PlaceCity(Owner(0), 1, "Home", 8, 4, 1);
    int id = 0;
    for (auto t : {Game::UnitTypeEnum::Warrior, Game::UnitTypeEnum::Trireme}) {
      units[id] = world->PlaceUnit(*data->GetUnitType(t), id, 0, Owner(0), id + 1, true);
      ++id;
    }
  }
  Game::Unit* units[2] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const Codec::JsonValue json = Codec::ParseJson(text);
    const Game::NetUnit received = Game::NetUnit::FromJson(json, *scene.grid, *scene.party);
    scene.units[0]->UpdateFromNet(received);
    (void)scene.units[0]->ToJson();
  } catch (const Codec::CodecError&) {
    // Refused as malformed: the sender's connection would be closed.
  }
  return 0;
}
