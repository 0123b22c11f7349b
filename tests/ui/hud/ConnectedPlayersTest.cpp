// The connected-players strip of a network game over the small game: a row per human
// with his status colour, and each refresh of the statuses deciding the strip's colour,
// the turn timer and the input lock.
#include <gtest/gtest.h>

#include <memory>

#include "model/party/Party.h"
#include "tests/ui/hud/HudFixture.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using S = Game::PlayerStatusEnum;
using Timer = StripDecision::Timer;

constexpr Engine::Color kMagenta{1, 0, 1, 1}, kOrange{1, 0.5f, 0, 1}, kYellow{1, 0.92156863f, 0.015686275f, 1};

TEST(StripDecision, TheFirstStatusNotPlayingDecidesElseWhoseTurnItIs) {
  const struct {
    std::vector<S> statuses;
    bool usersTurn, ownTurnRunning;
    Engine::Color color;
    Timer timer;
    bool lock;
  } cases[] = {
      {{S::Ready, S::Loading}, true, false, kMagenta, Timer::Pause, true},
      {{S::Loading, S::Busy, S::Ready}, true, false, kOrange, Timer::Pause, true},
      {{S::Playing, S::None, S::Busy}, true, false, Engine::Color::Red(), Timer::Pause, true},
      {{S::Loading, S::Playing}, true, false, kYellow, Timer::Pause, true},
      {{S::Playing, S::Playing}, true, false, Engine::Color::Green(), Timer::Start, false},
      {{}, true, false, Engine::Color::Green(), Timer::Start, false},
      {{S::Playing, S::Playing}, false, false, Engine::Color::Green(), Timer::Stop, true},
      // The user's own end of turn still runs: its end lifts the lock, not the strip.
      {{S::Playing, S::Playing}, true, true, Engine::Color::Green(), Timer::Keep, true},
  };
  for (const auto& c : cases) {
    const StripDecision d = DecideStrip(c.statuses, c.usersTurn, c.ownTurnRunning);
    EXPECT_EQ(d.color, c.color);
    EXPECT_EQ(d.timer, c.timer);
    EXPECT_EQ(d.lock, c.lock);
  }
}

struct ConnectedPlayers : Testing::HudFixture {
  std::shared_ptr<Game::Player> other;
  void SetUp() override {
    Game::Party& party = *Game().party;
    party.mode = Game::PartyModeEnum::Lan;
    // A second person on another device.
    other = std::make_shared<Game::Player>();
    other->name = "Bea";
    other->deviceId = "other-device";
    other->control = Game::PlayerControlEnum::Human;
    party.players.push_back(other);
    OpenHud(true);
    ASSERT_TRUE(hud.players);
    world->saveParty = [](const std::string&) { return std::string(); };
  }
  void TearDown() override {
    Game::Party& party = *Game().party;
    party.mode = Game::PartyModeEnum::Standalone;
    std::erase(party.players, other);
  }
  UIConnectedPlayers& Strip() { return *hud.players; }
};

TEST_F(ConnectedPlayers, RefreshesPauseOrStartTheTimerAndSetOrLiftTheLock) {
  Game::Player& user = Game().User();
  Game::Party& party = *Game().party;
  EXPECT_EQ(Strip().RowCount(), 2u) << "a row per human";
  EXPECT_EQ(Game::NetworkPanelsSlot::Instance(), static_cast<Game::NetworkPanelsSlot*>(&Strip()));
  button->hasTimer = true;
  party.timePerTurn = 120;

  user.status = S::Ready;
  other->status = S::Loading;
  Game::NetworkPanelsSlot::Instance()->RefreshStatus();
  EXPECT_EQ(Strip().StripColor(), kMagenta);
  EXPECT_EQ(Strip().RowColor(0), kMagenta);
  EXPECT_EQ(Strip().RowColor(1), kYellow);
  EXPECT_TRUE(button->isPaused);
  EXPECT_TRUE(world->isEndOfTurn);
  PictureAs("ConnectedPlayersWaiting");
  EXPECT_TRUE(hud.endOfTurn->TimerShown()) << "the timer shows in a network game";
  EXPECT_EQ(hud.endOfTurn->Timer(), "Paused");

  user.status = S::Playing;
  other->status = S::Playing;
  party.playerTurn = party.userPlayer;
  Strip().RefreshStatus();
  EXPECT_EQ(Strip().StripColor(), Engine::Color::Green());
  EXPECT_FALSE(button->isPaused);
  EXPECT_GT(button->timeLeft, 0.0f) << "the user's turn starts his timer";
  EXPECT_FALSE(world->isEndOfTurn);

  party.playerTurn = other;
  Strip().RefreshStatus();
  EXPECT_EQ(button->timeLeft, 0.0f) << "another's turn stops it";
  EXPECT_TRUE(world->isEndOfTurn);

  // In the middle of the user's own end of turn the lock stays for that turn to lift.
  party.playerTurn = party.userPlayer;
  ++world->turnWorkRunning;
  Strip().RefreshStatus();
  EXPECT_TRUE(world->isEndOfTurn);
  --world->turnWorkRunning;
  Strip().RefreshStatus();
  EXPECT_FALSE(world->isEndOfTurn);
  engine->Frame();
  PictureAs("ConnectedPlayersPlaying");

  // A player gone from the party leaves the strip.
  std::erase(party.players, other);
  Strip().RefreshStatus();
  EXPECT_EQ(Strip().RowCount(), 1u);
  button->StopTimer();
}

// The strip only reports what it sees; the world keeps the start-up's lock until the world
// is whole, whatever the players' statuses.
TEST_F(ConnectedPlayers, BeforeTheWorldIsWholeTheStartUpKeepsTheLock) {
  Game::Party& party = *Game().party;
  Game().User().status = S::Playing;
  other->status = S::Playing;
  party.playerTurn = party.userPlayer;
  world->isStarted = false;
  world->isEndOfTurn = true;
  Strip().RefreshStatus();
  EXPECT_TRUE(world->isEndOfTurn);
  EXPECT_EQ(Strip().StripColor(), Engine::Color::Green()) << "the strip still shows the statuses";
  world->isStarted = true;
  Strip().RefreshStatus();
  EXPECT_FALSE(world->isEndOfTurn);
  button->StopTimer();
}

TEST_F(ConnectedPlayers, TheTabSlidesTheStripInAndOut) {
  EXPECT_EQ(Strip().WindowX(), 200.0f);
  Click("ConnectedPlayers/Window/Tab");
  EXPECT_EQ(Strip().WindowX(), 0.0f);
  Strip().ShowHide();
  EXPECT_EQ(Strip().WindowX(), 200.0f);
  const struct {
    float from, to;
  } cases[] = {{9.9f, 200}, {10, 0}, {-50, 200}, {120, 0}};
  for (const auto& c : cases) {
    auto* rect = FindPath(Strip().GetObject(), "Window")->GetComponent<Engine::Ui::RectTransform>();
    rect->SetAnchoredPosition({c.from, 0});
    Strip().ShowHide();
    EXPECT_EQ(Strip().WindowX(), c.to) << c.from;
  }
}

TEST_F(ConnectedPlayers, ALostConnectionShowsANoticeThatLeadsOutOnce) {
  int closed = 0;
  Strip().ShowDisconnection("You have been disconnected", [&] { ++closed; });
  engine->Frame();
  Click("ConnectedPlayers/Window/Notice");
  EXPECT_EQ(closed, 1);
  Click("ConnectedPlayers/Window/Notice");
  EXPECT_EQ(closed, 1) << "the way out is taken once";
}

}  // namespace
}  // namespace Kelvarin::UI
