// Received commands replayed on a small world: each message read by the protocol client
// as its read thread would, queued by the network session and applied on the main
// thread, one a frame. Reported: commands replayed per second (items_per_second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fuzz/FuzzScene.h"
#include "model/services/MainThreadDispatcher.h"
#include "model/units/Unit.h"
#include "net/NetworkSession.h"
#include "net/VDNClient.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace {

using namespace Kelvarin;

// The fuzz targets' small world, in a Lan party, with a unit of the other player's.
struct Scene : FuzzSupport::Scene {
  Scene() {
    party->mode = Game::PartyModeEnum::Lan;
    engine.CreateObject("Dispatcher").AddComponent<Utils::MainThreadDispatcher>();
    unit = world->PlaceUnit(*data->GetUnitType(Game::UnitTypeEnum::Warrior), 10, 2, Owner(1), 100001, true);
    world->isStarted = true;
    session.InitNetwork(false);
  }
  void Drain() {
    while (Utils::MainThreadDispatcher::QueuedCount() > 0 || Utils::MainThreadDispatcher::Instance().IsRunning())
      engine.Frame();
  }
  Game::Unit* unit = nullptr;
  Net::VDNClient client;
  Net::NetworkSession session{client};
};

void BM_ReplayUnitUpdates(benchmark::State& state) {
  Scene scene;
  const int count = static_cast<int>(state.range(0));
  // The other device's copies of its unit, the moves left changing each time.
  std::vector<std::string> messages;
  const std::string record = scene.unit->ToJson();
  const std::string key = "'currentMove':" + std::to_string(scene.unit->CurrentMovePoints());
  for (int i = 0; i < count; ++i) {
    std::string r = record;
    r.replace(r.find(key), key.size(), "'currentMove':" + std::to_string(i % 20));
    messages.push_back("{'cmd':'C25','unit':" + r + "}");
  }
  for (auto _ : state) {
    for (const std::string& m : messages) scene.client.OnDataReceived(m);
    scene.Drain();
  }
  if (scene.unit->CurrentMovePoints() != (count - 1) % 20) state.SkipWithError("the updates were not applied");
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ReplayUnitUpdates)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

