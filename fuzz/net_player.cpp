// A player received from another device: read on the read thread's terms, merged into
// the live player of the world, and written again. Any record must be refused as
// malformed or applied; no number, list or slot it carries may index past an end or
// leave a tactic linked to something that is gone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/Json.h"
#include "fuzz/FuzzScene.h"
#include "model/party/Player.h"
#include "model/party/Tactic.h"
#include "model/enums/TechnologyEnums.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvarin;
  static FuzzSupport::Scene scene;
  static const bool learnable = [] {
    Game::TechnologyType t;
    for (auto tech : {Game::TechnologyTypeEnum::Pottery, Game::TechnologyTypeEnum::Writing}) {
      t.type = tech;
      t.cost = 20;
      scene.data->technologies.push_back(t);
    }
    return true;
  }();
  static Game::City* city = scene.world->PlaceCity(scene.Owner(0), 2, "Home", 3, 3, 1);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Game::Player& live = scene.Owner(0);
  try {
    const Codec::JsonValue json = Codec::ParseJson(text);
    const std::shared_ptr<Game::Player> received = Game::Player::FromJson(json);
    live.UpdateFromNet(*received);
    (void)live.ToJson(true);
  } catch (const Codec::CodecError&) {
    // Refused as malformed: the sender's connection would be closed.
  }
  (void)city;
  (void)learnable;
  // Drop what the merge kept, so that every input starts from the same live player.
  for (const auto& t : live.tactics)
    if (t) AI::UnlinkTactic(*t);
  live.tactics.clear();
  live.technologies.clear();
  live.currentResearch = nullptr;
  scene.engine.Frame();
  return 0;
}
