#pragma once
// Saved network games for the Load tests: one very small world played by two humans (the
// user of the device that saved it and Bob on another device), written as often as a test needs with the mode and the user's identity it asks for.
// The game is played in an engine of its own; the rules and the party it installed are
// put back as the menus expect them when the writer goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "tests/engine/Probe.h"
#include "tests/support/GameWorld.h"
#include "tests/ui/menus/MenuFixture.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Testing {

class SavedNetworkGames {
 public:
  explicit SavedNetworkGames(Engine::Testing::LogCapture& capture)
      : engine_(Engine::Testing::QuietConfig(capture, 1.0 / 60)), game_(std::make_unique<GameWorld>(engine_, AsNewGame{})) {
    Game::Player& bob = game_->Rival();
    bob.control = Game::PlayerControlEnum::Human;
    bob.id = 2;
    bob.name = "Bob";
    bob.deviceId = "dev-bob";
    game_->party->numHumans = 2;
    game_->party->turnNumber = 12;
  }
  ~SavedNetworkGames() {
    game_.reset();
    Game::GameData::Install(ShippedRules());
    Game::Global::party = std::make_shared<Game::Party>();
  }
  SavedNetworkGames(const SavedNetworkGames&) = delete;
  SavedNetworkGames& operator=(const SavedNetworkGames&) = delete;

  // The user's seat: his account id (online) and his device (LAN).
  bool Write(const std::filesystem::path& file, Game::PartyModeEnum mode, int userId, const std::string& userDevice) {
    Game::Party& party = *game_->party;
    party.mode = mode;
    party.userPlayer->id = userId;
    party.userPlayer->name = "Ann";
    party.userPlayer->deviceId = userDevice;
    const bool ok = game_->world->AutoSave(file.string());
    EXPECT_TRUE(ok) << game_->world->lastSaveError;
    return ok;
  }

 private:
  Engine::Engine engine_;
  std::unique_ptr<GameWorld> game_;
};

}  // namespace Kelvarin::UI::Testing
