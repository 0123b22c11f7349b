// A city received from another device: read, merged into a live city of the world,
// written again, and then taken through its owner's end of turn, where the received
// stores and sizes are added to. Any record must be refused as malformed or applied;
// no number it carries may overflow or index past an end, then or a turn later.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codec/Json.h"
#include "fuzz/FuzzScene.h"
#include "model/cities/City.h"
#include "model/cities/NetCity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kelvarin;
  static FuzzSupport::Scene scene;
  static Game::City* partner = scene.world->PlaceCity(scene.Owner(1), 2, "Partner", 12, 4, 100001);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Game::City* city = scene.world->PlaceCity(scene.Owner(0), 1, "Home", 3, 3, 1);
  if (!city || !partner) return 0;
  try {
    const Codec::JsonValue json = Codec::ParseJson(text);
    const Game::NetCity received = Game::NetCity::FromJson(json, *scene.grid);
    city->UpdateFromNet(received);
    (void)city->ToJson();
    city->DoEndOfTurn();
    (void)city->ToJson();
  } catch (const Codec::CodecError&) {
    // Refused as malformed: the sender's connection would be closed.
  }
  scene.world->DestroyCity(*city, true);
  scene.engine.Frame();
  return 0;
}
