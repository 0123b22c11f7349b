// What the user waits for at the end of his own turn in the drawn game: the walks and
// fights in his view, and nothing else. With nothing of the others in sight, no timed
// wait, message, greeting or camera glide may hold his turn for frames.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/GameScreens.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "tests/support/PlayedGame.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/hud/UIWorldWindow.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::App {
namespace {

struct OwnTurn : UI::Testing::MenuFixture {
  OwnTurn() {
    engine->SetWorkBudget(30.0);  // the frames counted are the waits', not a slow machine's
    UI::Testing::RegisterPlayedGame(*this);
  }
};

TEST_F(OwnTurn, WithNothingOfTheOthersInSightTheTurnEndsInAFewFrames) {
  ASSERT_TRUE(OpenMenu());
  Game::HexWorld* world = UI::Testing::PlayNewGameInWindow(*this);
  ASSERT_TRUE(world);

  Game::Player& user = *Game::Global::party->userPlayer;
  const std::vector<Engine::Handle<Game::Unit>> units = user.units;
  for (const auto& h : units)
    if (Game::Unit* u = h.Get(); u && user.cities.empty()) Game::Orders::FoundCity(*u);
  ASSERT_FALSE(user.cities.empty());
  Game::City& city = *user.cities.front();
  ASSERT_FALSE(city.GetAvailableUnits().empty());
  EXPECT_EQ(Game::Orders::Build(city, *city.GetAvailableUnits().front()), Game::OrderOutcome::Done);
  ASSERT_FALSE(user.GetTechnologiesToResearch().empty());
  EXPECT_EQ(Game::Orders::Research(*user.GetTechnologiesToResearch().front()), Game::OrderOutcome::Done);
  engine->RunFrames(3);

  // The others' walks and fights are his to watch only where he sees them.
  user.visibility.assign(user.visibility.size(), false);
  const std::vector<Game::UIEndOfTurn*> buttons = engine->FindComponents<Game::UIEndOfTurn>();
  ASSERT_EQ(buttons.size(), 1u);
  const int turn = Game::Global::party->turnNumber;
  const std::uint64_t before = engine->FramesShown();
  buttons.front()->DoEndOfTurn();
  ASSERT_TRUE(engine->RunUntil([&] { return Game::Global::party->turnNumber == turn + 1 && !world->isEndOfTurn; }, 5000));
  EXPECT_LE(engine->FramesShown() - before, 10u);
}

}  // namespace
}  // namespace Kelvarin::App
