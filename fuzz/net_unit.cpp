// A unit received from another device: read, then merged into a live unit, then written
// again. Any record must be refused as malformed or applied; nothing may read or write
// past an end, whatever the text says.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "codec/Json.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/cities/City.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexSceneControllers.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/services/Global.h"
#include "model/units/NetUnit.h"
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
    for (auto t : {Game::UnitTypeEnum::Warrior, Game::UnitTypeEnum::Trireme}) {
      Game::UnitType u;
      u.type = t;
      u.dimension = t == Game::UnitTypeEnum::Warrior ? Game::UnitDimensionEnum::Land
                                                     : Game::UnitDimensionEnum::Naval;
      data->unitTypes.push_back(u);
    }
    Game::UnitPromotion promo;
    promo.promotion = Game::UnitPromotionEnum::Combat1;
    data->unitPromotions.push_back(promo);
    Game::TerrainImprovementType farm;
    farm.type = Game::TerrainImprovementTypeEnum::Farm;
    data->terrainImprovementTypes.push_back(farm);
    Game::UrbanImprovementType road;
    road.type = Game::UrbanImprovementTypeEnum::Roads;
    data->urbanImprovementTypes.push_back(road);
    Game::GameData::Install(data);

    engine.CreateObject("World").AddComponent<FuzzWorld>();
    grid = &engine.CreateObject("Grid").AddComponent<Hex::HexGrid>();
    Engine::RoutineHandle h = grid->StartRoutine(grid->CreateMap(16, 8));
    while (h.IsRunning()) engine.Frame();

    party = std::make_shared<Game::Party>();
    Game::Global::party = party;
    player = std::make_shared<Game::Player>();
    player->id = 1;
    party->players.push_back(player);
    city = &engine.CreateObject("City").AddComponent<Game::City>();
    city->id = 1;
    city->player = player.get();
    player->cities.emplace_back(city);
    for (int i = 0; i < 2; ++i) {
      Game::Unit& u = engine.CreateObject("Unit").AddComponent<Game::Unit>();
      u.type = &data->unitTypes[static_cast<std::size_t>(i)];
      u.id = i + 1;
      player->AddUnit(u);
      u.SetLocation(grid->GetCell(i, 0));
      units[i] = &u;
    }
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
  std::shared_ptr<Game::Player> player;
  Game::City* city = nullptr;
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
