// The end-of-turn button over the small game: its faces walk the user through his
// pending decisions (research, a city without production, each idle unit) and then end
// the turn; the leader pulses while the turn ends; the timer shows in the multiplayer
// modes with its text and colour.
#include <gtest/gtest.h>

#include <string>

#include "model/party/Party.h"
#include "model/units/Unit.h"
#include "tests/ui/hud/HudFixture.h"

namespace Kelvarin::UI {
namespace {

using Face = Game::UIEndOfTurn::Face;

struct EndOfTurnButton : Testing::HudFixture {
  const char* kFace = "EndOfTurnButton/Panel/Face";
  void SetUp() override {
    OpenHud();
    // The turn's autosave is not the subject here.
    world->saveParty = [](const std::string&) { return std::string(); };
  }
  std::string Label() { return hud.endOfTurn->Label(); }
};

TEST_F(EndOfTurnButton, CyclesThroughResearchCityAndUnitsThenEndsTheTurn) {
  Testing::PanelDouble<Game::TechnologyWindowHooks> technology;
  Testing::CityPanelDouble cityPanel;
  Testing::SelectionDouble selection;
  Game::Player& user = Game().User();
  Game::City* city = FoundUserCity();
  ASSERT_TRUE(city);
  city->constructionType = Game::ConstructTypeEnum::Nothing;
  user.currentResearch = nullptr;
  button->RefreshLists();
  button->Refresh(false);
  const std::vector<Engine::Handle<Game::Unit>> idle = button->unitsToCheck;
  ASSERT_FALSE(idle.empty()) << "the small game leaves the user idle units";
  engine->Frame();
  EXPECT_EQ(Label(), FaceLabel(Face::NoResearch));
  PictureAs("EndOfTurnButtonResearch");

  Click(kFace);
  EXPECT_EQ(technology.shows, 1) << "the research face opens the technology window";
  user.currentResearch = user.GetTechnologiesToResearch().front();
  button->Refresh(false);
  engine->Frame();
  EXPECT_EQ(Label(), FaceLabel(Face::CityNoConstruction));
  PictureAs("EndOfTurnButtonCity");

  Click(kFace);
  EXPECT_EQ(cityPanel.city, city) << "the city face opens that city";
  for (const auto& unit : idle) {
    EXPECT_EQ(Label(), FaceLabel(Face::UnitNoAction));
    Click(kFace);
    EXPECT_EQ(selection.selected, unit.Get()) << "each press selects the next idle unit";
  }
  EXPECT_EQ(Label(), FaceLabel(Face::EndOfTurn));
  EXPECT_FALSE(hud.endOfTurn->LeaderPulsing());
  PictureAs("EndOfTurnButtonEnd");

  const int turn = Game().party->turnNumber;
  Click(kFace);
  EXPECT_TRUE(world->isEndOfTurn);
  EXPECT_EQ(Label().rfind(FaceLabel(Face::Timer), 0), 0u) << Label();
  EXPECT_TRUE(hud.endOfTurn->LeaderPulsing()) << "the leader pulses while the turn ends";
  PictureAs("EndOfTurnButtonTimer");
  ASSERT_TRUE(engine->RunUntil([&] { return button->turnsEnded > 0; }, 20000));
  engine->Frame();
  EXPECT_EQ(Game().party->turnNumber, turn + 1);
  EXPECT_FALSE(hud.endOfTurn->LeaderPulsing());
  EXPECT_NE(Label().rfind(FaceLabel(Face::Timer), 0), 0u) << "the face is the new turn's first decision";
}

TEST_F(EndOfTurnButton, PressesDuringAnEndOfTurnDoNothing) {
  button->ShowEndOfTurn();
  world->isEndOfTurn = true;
  Click(kFace);
  EXPECT_EQ(button->imgButton, Face::EndOfTurn);
  EXPECT_FALSE(hud.endOfTurn->LeaderPulsing());
  world->isEndOfTurn = false;
}

TEST_F(EndOfTurnButton, TheTimerShowsOnlyInMultiplayerWithItsTextAndColour) {
  engine->Frame();
  EXPECT_FALSE(hud.endOfTurn->TimerShown()) << "no timer in Standalone";
  Game::Party& party = *Game().party;
  party.mode = Game::PartyModeEnum::LocalMultiplayer;
  party.timePerTurn = 120;
  button->hasTimer = true;
  button->StartTimer();
  hud.endOfTurn->Refresh();
  EXPECT_TRUE(hud.endOfTurn->TimerShown());
  EXPECT_EQ(hud.endOfTurn->Timer(), "2:0");
  const float frame = static_cast<float>(engine->Time().deltaTime);
  const struct {
    float left;
    const char* text;
    Engine::Color color;
  } cases[] = {{65.5f, "1:5", Engine::Color::Green()},
               {30.0f, "0:30", Engine::Color::Green()},
               {29.0f, "0:29", TimerColor(Game::UIEndOfTurn::TimerColor::Yellow)},
               {9.5f, "0:9", Engine::Color::Red()}};
  for (const auto& c : cases) {
    // One frame of countdown brings it to the time asked.
    button->timeLeft = c.left + frame;
    engine->Frame();
    hud.endOfTurn->Refresh();
    EXPECT_EQ(hud.endOfTurn->Timer(), c.text) << c.left;
    EXPECT_EQ(hud.endOfTurn->TimerTextColor(), c.color) << c.left;
  }
  PictureAs("EndOfTurnButtonHotSeatTimer");
  button->PauseTimer();
  engine->Frame();
  hud.endOfTurn->Refresh();
  EXPECT_EQ(hud.endOfTurn->Timer(), "Paused");
  button->StopTimer();
  engine->Frame();
  engine->Frame();
  hud.endOfTurn->Refresh();
  EXPECT_EQ(hud.endOfTurn->Timer(), "~");
  party.mode = Game::PartyModeEnum::Standalone;
}

}  // namespace
}  // namespace Kelvarin::UI
