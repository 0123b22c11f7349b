// What the lobby shows and decides, without its widgets.
#include <gtest/gtest.h>

#include "model/party/Party.h"
#include "model/party/Player.h"
#include "ui/menus/lobby/LobbyRules.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI::Lobby {
namespace {

using Game::PlayerStatusEnum;

// Builds one member of a party for the tests below. The defaults give a human who has not declared
// himself ready, so a test names only what it is about: Seat(3, "dev-a") has an empty name and the
// status None.
std::shared_ptr<Game::Player> Seat(int id, std::string device, std::string name = "",
                                   Game::PlayerControlEnum control = Game::PlayerControlEnum::Human,
                                   PlayerStatusEnum status = PlayerStatusEnum::None) {
  auto p = std::make_shared<Game::Player>();
  p->id = id;
  p->deviceId = std::move(device);
  p->name = std::move(name);
  p->control = control;
  p->status = status;
  return p;
}

TEST(LobbyTexts, SizeClassesTurnTimesAndStatusIcons) {
  struct Case {
    int x, z;
    const char* key;
  };
  // The class changes at 1920, 4992 and 9600 cells.
  for (const Case& c : {Case{40, 47, "VerySmall"}, Case{48, 40, "Small"}, Case{96, 51, "Small"},
                        Case{96, 52, "Medium"}, Case{120, 79, "Medium"}, Case{120, 80, "Big"}, Case{-5, 10, "VerySmall"}})
    EXPECT_EQ(SizeClassKey(c.x, c.z), c.key) << c.x << " x " << c.z;
  // The argument is in seconds. Minutes are not carried over into hours, so 6000 gives 100:00, and
  // a negative time is shown as zero.
  EXPECT_EQ(TurnTimeText(300), "05:00");
  EXPECT_EQ(TurnTimeText(30), "00:30");
  EXPECT_EQ(TurnTimeText(6000), "100:00");
  EXPECT_EQ(TurnTimeText(-4), "00:00");
  EXPECT_EQ(StatusIcon(PlayerStatusEnum::Ready), "OK");
  for (auto s : {PlayerStatusEnum::None, PlayerStatusEnum::Busy, PlayerStatusEnum::Loading, PlayerStatusEnum::Playing})
    EXPECT_EQ(StatusIcon(s), "Time");
  EXPECT_EQ(StatusIcon(static_cast<PlayerStatusEnum>(9)), "") << "a value from a peer the room does not know";
  Game::Party party;
  party.startEra = Game::EraEnum::Medieval;
  EXPECT_EQ(StartTechKey(party), "Medieval");
  // The flag wins over the era: startEra is still Medieval here, yet the key becomes ALL.
  party.hackTechnologies = true;
  EXPECT_EQ(StartTechKey(party), "ALL");
}

TEST(LobbyStart, EverySeatTakenAndEveryMemberReady) {
  const MemberRow ready{1, "a", "A", PlayerStatusEnum::Ready};
  const MemberRow waiting{2, "b", "B", PlayerStatusEnum::None};
  struct Case {
    std::vector<MemberRow> rows;
    int numHumans;
    bool canStart;
  };
  // Too few rows or one member who is not ready prevents the start. More rows than seats do not,
  // so the count is a minimum and not an exact match. With no rows and no humans expected there is
  // nothing to wait for.
  for (const Case& c : {Case{{ready, ready}, 2, true}, Case{{ready}, 2, false}, Case{{ready, waiting}, 2, false},
                        Case{{ready, ready, ready}, 2, true}, Case{{}, 0, true}})
    EXPECT_EQ(CanStart(c.rows, c.numHumans), c.canStart) << c.rows.size() << " rows of " << c.numHumans;
}

TEST(LobbyPartyInfo, ReceivedMembersReplaceTheKnownOnesKeepingThisDevicesObjects) {
  Game::Party current;
  current.mode = Game::PartyModeEnum::Lan;
  const auto me = Seat(0, "dev-me", "Me");
  const auto gone = Seat(5, "dev-gone", "Gone");
  current.players = {me, gone};
  // The user is the same object as the first entry of the list, and that identity has to survive
  // the merge.
  current.userPlayer = me;

  Game::Party received;
  // The host knows this device by a fresh object, with its own status.
  received.players = {Seat(7, "dev-other", "Other", Game::PlayerControlEnum::Human, PlayerStatusEnum::Ready),
                      Seat(-1, "ai1", "Computer", Game::PlayerControlEnum::AI),
                      Seat(0, "dev-me", "Me", Game::PlayerControlEnum::Human, PlayerStatusEnum::Ready)};
  // Three members come in and the AI is dropped, which leaves two. "Gone" is not among those
  // received and disappears. The known object for dev-me takes over the received status Ready
  // instead of being replaced by the host's copy.
  ApplyPartyInfo(current, received);
  ASSERT_EQ(current.players.size(), 2u) << "humans only";
  EXPECT_EQ(current.players[0]->name, "Other");
  EXPECT_EQ(current.players[1], me) << "the user's object stays, in the host's order";
  EXPECT_EQ(current.userPlayer, me);
  EXPECT_EQ(me->status, PlayerStatusEnum::Ready);
}

TEST(LobbySeats, FoundByDeviceInALanPartyAndByIdOtherwise) {
  Game::Party party;
  party.players = {Seat(3, "dev-a"), Seat(4, "dev-b")};
  // Each probe shares exactly one trait with a seat. Id 9 is not in the party, so this one can
  // match only by its device, and dev-z below can match only by id 3.
  const auto sameDevice = Seat(9, "dev-b");
  const auto sameId = Seat(3, "dev-z");
  party.mode = Game::PartyModeEnum::Lan;
  EXPECT_EQ(SeatOf(party, *sameDevice), party.players[1]);
  EXPECT_EQ(SeatOf(party, *sameId), nullptr);
  party.mode = Game::PartyModeEnum::Online;
  EXPECT_EQ(SeatOf(party, *sameDevice), nullptr);
  EXPECT_EQ(SeatOf(party, *sameId), party.players[0]);
}

TEST(LobbyInput, AddressesAndNames) {
  // Blanks around the address are accepted. The next line dereferences the result of the same
  // address without them.
  ASSERT_TRUE(ParseAddress(" 192.168.1.20 "));
  EXPECT_EQ(ParseAddress("192.168.1.20")->ToString(), "192.168.1.20");
  for (const char* bad : {"", "   ", "192.168.1", "256.1.1.1", "host.local", "1.2.3.4:42495", "-1.2.3.4"})
    EXPECT_FALSE(ParseAddress(bad)) << bad;
  // Outer blanks and every apostrophe go, so a name made of apostrophes alone ends up empty.
  EXPECT_EQ(CleanName("  O'Brien "), "OBrien");
  EXPECT_EQ(CleanName("''"), "");
}

}  // namespace
}  // namespace Kelvarin::UI::Lobby
