// What Load does with each kind of saved game, from its header alone: played here, hosted
// again on this device, taken back to a world server, or refused with its reason.
#include <gtest/gtest.h>

#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/TranslationManager.h"
#include "tests/ui/menus/MenuFixture.h"
#include "tests/ui/menus/lobby/SavedNetworkGames.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Testing {
namespace {

namespace fs = std::filesystem;
using Action = SavedGameChoice::Action;
using Game::PartyModeEnum;

TEST_F(MenuFixture, EachSavedGameIsPlayedHostedTakenBackOrRefused) {
  const std::string notMember = Utils::TranslationManager::GetTranslationOrKey("You are not part of this saved game");
  struct Case {
    const char* name;
    PartyModeEnum mode;
    std::string savedDevice;  // the saved user's device; Bob's is "dev-bob"
    bool fromCloud;
    std::string device;  // this device's id
    Action action;
    std::string title, text;
  };
  const Case cases[] = {
      {"standalone", PartyModeEnum::Standalone, "dev-ann", false, "dev-ann", Action::Play, "", ""},
      {"hot seat", PartyModeEnum::LocalMultiplayer, "dev-ann", false, "dev-zed", Action::Play, "", ""},
      {"LAN, this device's", PartyModeEnum::Lan, "dev-ann", false, "dev-ann", Action::HostLan, "", ""},
      {"LAN, Bob's device", PartyModeEnum::Lan, "dev-ann", false, "dev-bob", Action::HostLan, "", ""},
      {"LAN, another device", PartyModeEnum::Lan, "dev-ann", false, "dev-zed", Action::Refuse, "Error", notMember},
      {"LAN from the cloud, another device", PartyModeEnum::Lan, "dev-ann", true, "dev-zed", Action::Refuse, "",
       notMember},
      // A device without an id is nobody, not the player saved without one.
      {"LAN, no device id", PartyModeEnum::Lan, "", false, "", Action::Refuse, "Error", notMember},
      {"online from the cloud", PartyModeEnum::Online, "dev-ann", true, "dev-zed", Action::TakeOnline, "", ""},
  };
  {
    SavedNetworkGames games(capture);
    for (const Case& c : cases) ASSERT_TRUE(games.Write(data.path / (std::string(c.name) + ".vdn"), c.mode, 1, c.savedDevice));
    ASSERT_TRUE(games.Write(data.path / "online.vdn", PartyModeEnum::Online, 1, "dev-ann"));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = data.path / (std::string(c.name) + ".vdn");
    Game::Player user;
    user.deviceId = c.device;
    const SavedGameChoice choice = ChooseSavedGame(file, c.fromCloud, user);
    EXPECT_EQ(choice.action, c.action);
    EXPECT_EQ(choice.title, c.title);
    EXPECT_EQ(choice.text, c.text);
    if (c.action == Action::Refuse) {
      EXPECT_EQ(choice.seconds, 4.0f);
    }
    if (c.action == Action::TakeOnline) {
      EXPECT_TRUE(choice.party && choice.party->mode == PartyModeEnum::Online);
    }
    if (c.action != Action::HostLan) continue;
    // The party to host: the saved one, the device's seat its user and creator, its world
    // the file.
    ASSERT_TRUE(choice.party && choice.party->userPlayer);
    EXPECT_EQ(choice.party->userPlayer->deviceId, c.device);
    EXPECT_EQ(choice.party->userPlayer->name, c.device == "dev-bob" ? "Bob" : "Ann");
    EXPECT_EQ(choice.party->creator, choice.party->userPlayer);
    EXPECT_EQ(choice.party->players.size(), 2u) << "the seats of the saved game";
    EXPECT_EQ(choice.party->turnNumber, 12);
    EXPECT_EQ(choice.party->worldParam.worldType, Hex::HexWorldTypeEnum::Load);
    EXPECT_EQ(choice.party->worldParam.worldMapFile, file.string());
  }

  // The browser closed without a choice; an online game of the device, whose world
  // server is not known from the file alone.
  Game::Player user;
  EXPECT_EQ(ChooseSavedGame(std::nullopt, false, user).action, Action::None);
  EXPECT_EQ(ChooseSavedGame(fs::path(), false, user).action, Action::None);
  const SavedGameChoice online = ChooseSavedGame(data.path / "online.vdn", false, user);
  EXPECT_EQ(online.action, Action::Refuse);
  EXPECT_NE(online.text.find("Play online"), std::string::npos) << online.text;
  EXPECT_FALSE(online.party);
}

}  // namespace
}  // namespace Kelvarin::UI::Testing
