// An in-game command as another device might send it, read by the protocol client and
// replayed on a small world through the network session and the main-thread queue.
// Nothing may crash or read past an end; a command refused as malformed (the connection
// closed) must leave the world as it was.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/FuzzScene.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace {

using namespace Kelvarin;

// Two players with a city and two units each, in a started Lan world.
struct Scene : FuzzSupport::Scene {
  Scene() {
    party->mode = Game::PartyModeEnum::Lan;
    engine.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
    for (int i = 0; i < 2; ++i) {
      world->PlaceCity(Owner(i), 1, "City" + std::to_string(i), 3 + 8 * i, 4, i * 100000 + 1);
      world->PlaceUnit(*data->GetUnitType(Game::UnitTypeEnum::Warrior), 2 + 8 * i, 2, Owner(i), i * 100000 + 1, true);
      world->PlaceUnit(*data->GetUnitType(Game::UnitTypeEnum::Trireme), 2 + 8 * i, 6, Owner(i), i * 100000 + 2, true);
    }
    world->isStarted = true;
    client.recording = false;
  }
  // What a command may change: who has which units and cities, where and how strong,
  // and every treasury.
  std::string Digest() const {
    std::ostringstream o;
    for (const auto& p : party->players) {
      o << p->id << ' ' << p->gold << ' ' << p->technologies.size() << ';';
      for (const auto& h : p->units)
        if (const Game::Unit* u = h.Get())
          o << 'u' << u->id << '@' << (u->Location() ? u->Location()->index : -1) << ':' << u->CurrentHitPoints() << ';';
      for (const auto& h : p->cities)
        if (const Game::City* c = h.Get()) o << 'c' << c->id << ':' << c->size << ';';
    }
    return o.str();
  }
  Net::VDNClient client;
  Net::NetworkSession session{client};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  const std::string text(reinterpret_cast<const char*>(data), size);
  scene.session.InitNetwork(false);
  const std::string before = scene.Digest();
  scene.client.OnDataReceived(text);
  for (int i = 0; i < 3000; ++i) {
    scene.engine.Frame();
    const Utils::MainThreadDispatcher& d = Utils::MainThreadDispatcher::Instance();
    if (Utils::MainThreadDispatcher::QueuedCount() == 0 && !d.IsRunning()) break;
  }
  // Closed for a malformed command: the session's handlers are gone with the connection.
  if (!scene.client.UnitUpdated.HasSubscribers() && scene.Digest() != before) __builtin_trap();
  return 0;
}
