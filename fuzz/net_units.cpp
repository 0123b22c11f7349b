// A sequence of units received from other devices, one record a line, merged into one
// small world the way the create and update messages are applied: a record for an id
// the owner lacks places a new unit, any other is merged into the unit with that id.
// Then every unit is destroyed through the game scene. Whatever the records say about
// each other (carriers, homes, cells), each is refused as malformed or applied, and
// destruction ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/Json.h"
#include "fuzz/FuzzScene.h"
#include "model/units/NetUnit.h"
#include "model/units/Unit.h"

namespace {

using namespace Kelvarin;

Game::Unit* FindUnit(Game::Player& owner, int id) {
  for (const auto& h : owner.units)
    if (Game::Unit* u = h.Get(); u && u->id == id) return u;
  return nullptr;
}

void Apply(FuzzSupport::Scene& scene, std::string_view line) {
  try {
    const Codec::JsonValue json = Codec::ParseJson(line);
    const Game::NetUnit r = Game::NetUnit::FromJson(json, *scene.grid, *scene.party);
    Game::Unit* unit = FindUnit(*r.player, r.id);
    if (!unit) {
      if (!r.type) return;
      const Hex::HexCell* at = r.location ? r.location : scene.grid->GetCell(0, 0);
      unit = scene.world->PlaceUnit(*r.type, at->xPos, at->zPos, *r.player, r.id, true);
      if (!unit) return;
    }
    unit->UpdateFromNet(r);
    (void)unit->ToJson();
  } catch (const Codec::CodecError&) {
    // Refused as malformed: the sender's connection would be closed.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzSupport::Scene scene;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int n = 0; n < 32 && !text.empty(); ++n) {
    const std::size_t end = text.find('\n');
    Apply(scene, text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  // Every unit leaves its owner's list as it is destroyed, cargo with its carrier.
  for (int i = 0; i < 2; ++i) {
    auto& units = scene.Owner(i).units;
    for (std::size_t guard = 0; !units.empty() && guard < 4096; ++guard) {
      if (Game::Unit* u = units.front().Get()) scene.world->DestroyUnit(*u, true);
      else units.erase(units.begin());
    }
  }
  scene.engine.Frame();
  return 0;
}
