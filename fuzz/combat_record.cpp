// A combat command received from another device: read, and when accepted written again.
// Any text must be refused as malformed or read into a record that names only units and
// cities that exist here; nothing may read past an end, whatever the numbers say.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codec/Json.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/combat/CombatInfo.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexSceneControllers.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"

namespace {

using namespace Kelvarin;

class FuzzWorld : public Engine::Component, public Hex::HexWorldInterface {
 public:
  bool IsGenerating() const override { return false; }

 protected:
  void OnCreate() override { HexWorldInterface::SetInstance(*this); }
};

struct Scene {
  Scene() : engine(Config()) {
    auto data = std::make_shared<Game::GameData>();
    Game::UnitType warrior;
    warrior.type = Game::UnitTypeEnum::Warrior;
    warrior.dimension = Game::UnitDimensionEnum::Land;
    data->unitTypes.push_back(warrior);
    Game::CombatResultType balance;
    balance.type = Game::CombatResultTypeEnum::Balance;
    data->combatResultTypes.push_back(balance);
    Game::GameData::Install(data);

    engine.CreateObject("World").AddComponent<FuzzWorld>();
    grid = &engine.CreateObject("Grid").AddComponent<Hex::HexGrid>();
    Engine::RoutineHandle h = grid->StartRoutine(grid->CreateMap(16, 8));
    while (h.IsRunning()) engine.Frame();

    party = std::make_shared<Game::Party>();
    Game::Global::party = party;
    for (int p = 0; p < 2; ++p) {
      auto player = std::make_shared<Game::Player>();
      player->id = p + 1;
      player->deviceId = p ? "b" : "a";
      party->players.push_back(player);
      for (int i = 0; i < 2; ++i) {
        Game::Unit& u = engine.CreateObject("Unit").AddComponent<Game::Unit>();
        u.type = &data->unitTypes.front();
        u.id = i + 1;
        player->AddUnit(u);
        u.SetLocation(grid->GetCell(i, p));
      }
    }
    Game::City& city = engine.CreateObject("City").AddComponent<Game::City>();
    city.id = 1;
    city.player = party->players[1].get();
    party->players[1]->cities.emplace_back(&city);
  }
  static Engine::EngineConfig Config() {
    Engine::EngineConfig c;
    static Engine::Log silent{Engine::Log::Silent{}};
    c.log = &silent;
    return c;
  }
  Engine::Engine engine;
  Hex::HexGrid* grid = nullptr;
  std::shared_ptr<Game::Party> party;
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
