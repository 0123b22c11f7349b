#pragma once

// A tiny real game for the screens' tests to build over: the shipped rules, a very small
// world of continents generated from a fixed seed by the game scene's own start-up, the
// user (a human player on this device) and one computer player with their first units.
// Built once a test asks for it, in the test's engine; the globals it sets (the party,
// the rules) are put back when it goes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/RulesLoader.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "world/WorldScene.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Testing {

class SmallGame {
 public:
  explicit SmallGame(Engine::Engine& engine, std::uint32_t seed = 3) {
    static const std::shared_ptr<Game::GameData> rules =
        Game::LoadGameData(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
    Game::GameData::Install(rules);
    party = std::make_shared<Game::Party>();
    party->mode = Game::PartyModeEnum::Standalone;
    party->numHumans = 1;
    party->numAI = 1;
    party->noBarbarians = true;
    Hex::HexWorldParam& p = party->worldParam;
    if (const Hex::HexWorldSize* size = rules ? rules->GetWorldSize(Hex::HexWorldSizeEnum::VerySmall) : nullptr) {
      p.xSize = size->xSize;
      p.zSize = size->zSize;
    }
    p.worldType = Hex::HexWorldTypeEnum::Continents;
    p.climat = Hex::HexWorldClimatEnum::Normal;
    p.worldSeed = seed;
    p.resourceAmount = 25;
    p.useFogOfWar = true;
    p.SetNewGameIslandCounts(engine.Random(), rules ? rules->islandTypes : std::vector<Hex::HexIslandType>{});
    // The user as the new-game screen leaves him: a human on this device, his
    // civilization drawn at the start.
    auto user = std::make_shared<Game::Player>();
    user->id = 0;
    user->deviceId = "this-device";
    user->control = Game::PlayerControlEnum::Human;
    user->color = Game::Global::playerColors.front();
    party->players.push_back(user);
    party->userPlayer = user;
    party->creator = user;
    Game::Global::party = party;
    world = &Game::BuildWorldScene(engine);
    const Engine::Handle<Game::HexWorld> w(world);
    started = engine.RunUntil([&] { return !w || w->isStarted; }, 200000) && w;
    EXPECT_TRUE(started) << "the small game did not start";
  }
  ~SmallGame() {
    if (Game::Global::party == party) Game::Global::party = std::make_shared<Game::Party>();
    Game::GameData::instance.reset();
  }
  SmallGame(const SmallGame&) = delete;
  SmallGame& operator=(const SmallGame&) = delete;

  Game::Player& User() const { return *party->userPlayer; }
  // The computer player.
  Game::Player& Rival() const {
    for (const auto& p : party->players)
      if (p && p != party->userPlayer) return *p;
    throw std::logic_error("the small game has no computer player");
  }

  std::shared_ptr<Game::Party> party;
  Game::HexWorld* world = nullptr;
  bool started = false;
};

}  // namespace Kelvarin::UI::Testing
