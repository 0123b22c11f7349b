// The end-of-turn button over the small game: its faces walk the user through his
// pending decisions (research, a city without production, each idle unit) and then end
// the turn; the leader pulses while the turn ends; the timer shows in the multiplayer
// modes with its text and colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "model/party/Party.h"
#include "model/units/Unit.h"
#include "tests/ui/hud/HudFixture.h"
#include "model/enums/CityEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Face = Game::UIEndOfTurn::Face;

// The tests use two objects: `button` holds the decisions, lists and countdown, and
// `hud.endOfTurn` is the widget that shows them. Most checks change the first and read the second,
// so a frame or a `Refresh` usually has to come between.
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
  // These doubles stand in the places of the technology window, the city panel and the unit
  // selection, and record what a press opens or selects.
  Testing::PanelDouble<Game::TechnologyWindowSlot> technology;
  Testing::CityPanelDouble cityPanel;
  Testing::SelectionDouble selection;
  Game::Player& user = Game().User();
  Game::City* city = FoundUserCity();
  ASSERT_TRUE(city);
  // An idle city and no research are set by hand so that both faces have something to ask.
  // `RefreshLists` must follow, or the button would go on with the lists it gathered before.
  city->constructionType = Game::ConstructTypeEnum::Nothing;
  user.currentResearch = nullptr;
  button->RefreshLists();
  button->Refresh(false);
  // This is a copy of the list, so the loop below can walk it even if the presses change the
  // button's own.
  const std::vector<Engine::Handle<Game::Unit>> idle = button->unitsToCheck;
  ASSERT_FALSE(idle.empty()) << "the small game leaves the user idle units";
  engine->Frame();
  EXPECT_EQ(Label(), FaceLabel(Face::NoResearch));
  PictureAs("EndOfTurnButtonResearch");

  Click(kFace);
  EXPECT_EQ(technology.shows, 1) << "the research face opens the technology window";
  // The choice is written straight into the player, so the button has to be told to look again
  // before its face moves on to the city.
  user.currentResearch = user.GetTechnologiesToResearch().front();
  button->Refresh(false);
  engine->Frame();
  EXPECT_EQ(Label(), FaceLabel(Face::CityNoConstruction));
  PictureAs("EndOfTurnButtonCity");

  Click(kFace);
  EXPECT_EQ(cityPanel.city, city) << "the city face opens that city";
  // The test gives neither the city a production nor the units any orders. One press on a decision
  // is enough to move past it.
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
  // `rfind` with position 0 can match at the very start and nowhere else, so this asks whether the
  // label begins with the timer's text and lets anything follow it. The same call with `EXPECT_NE`
  // further down asks that it does not.
  EXPECT_EQ(Label().rfind(FaceLabel(Face::Timer), 0), 0u) << Label();
  EXPECT_TRUE(hud.endOfTurn->LeaderPulsing()) << "the leader pulses while the turn ends";
  PictureAs("EndOfTurnButtonTimer");
  ASSERT_TRUE(engine->RunUntil([&] { return button->turnsEnded > 0; }, 20000));
  engine->Frame();
  EXPECT_EQ(Game().party->turnNumber, turn + 1);
  EXPECT_FALSE(hud.endOfTurn->LeaderPulsing());
  EXPECT_NE(Label().rfind(FaceLabel(Face::Timer), 0), 0u) << "the face is the new turn's first decision";
}

// The flag is raised by hand and no turn is running. The face is the one whose press starts the
// pulse in the test above, so a press that got through would show in both checks.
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
  // The time reads as minutes and seconds without a leading zero: 120 seconds give "2:0", and 65.5
  // give "1:5" with the fraction dropped.
  button->StartTimer();
  hud.endOfTurn->Refresh();
  EXPECT_TRUE(hud.endOfTurn->TimerShown());
  EXPECT_EQ(hud.endOfTurn->Timer(), "2:0");
  // Each case adds this length to its time and lets one frame take it off again, which holds as
  // long as the next frame is as long as the last.
  const float frame = static_cast<float>(engine->Time().deltaTime);
  // The colours pin the limits from both sides: 30 seconds are still green and 29 are yellow, so
  // the change lies between them, and 9.5 are already red.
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
    // The explicit refresh makes the widget read the time as the frame left it, whichever of the
    // two was updated first.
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

// While a turn ends the face turns where it is drawn and hit, its label upright, and the
// leader's icon grows and shrinks; both come to rest when the turn is over.
TEST_F(EndOfTurnButton, TheFaceSpinsAndTheLeaderPulsesOnScreenWhileTheTurnEnds) {
  Engine::Ui::RectTransform* face = Engine::Ui::RectOf(Find(kFace));
  Engine::Ui::RectTransform* leader = Engine::Ui::RectOf(Find("EndOfTurnButton/Panel/Leader"));
  Engine::Ui::RectTransform* label = Engine::Ui::RectOf(Find("EndOfTurnButton/Panel/FaceLabel"));
  ASSERT_TRUE(face && leader && label);
  // The span runs between opposite corners and keeps its sign. It shows a turn that the
  // rectangle's own size would not.
  const auto span = [](const Engine::Ui::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    return Engine::Vec2{c[2].x - c[0].x, c[2].y - c[0].y};
  };
  const Engine::Vec2 upright = span(*face), leaderAtRest = span(*leader);
  // The spin and the pulse are set directly, without ending a turn, so the angle stays where the
  // test puts it.
  button->imgButton = Face::Timer;
  button->leaderPulsing = true;
  float widest = leaderAtRest.x;
  const float turns[] = {30, 90};
  for (float degrees : turns) {
    button->faceRotation = degrees;
    // The pulse both grows and shrinks, so a single frame could catch the icon near its resting
    // size. The widest of the sampled frames is kept instead.
    for (int i = 0; i < 8; ++i) {
      engine->Frame();
      widest = std::max(widest, span(*leader).x);
    }
    EXPECT_NEAR(hud.endOfTurn->FaceTurn(), degrees, 0.01f);
    PictureAs(degrees == 30 ? "EndOfTurnButtonSpinning1" : "EndOfTurnButtonSpinning2");
  }
  // A quarter turn stands the face on its side: its drawn corners swap width and height.
  const Engine::Vec2 turned = span(*face);
  // A face of width w and height h spans h by w after 90 degrees, with one of the two negative,
  // hence the absolute values.
  EXPECT_NEAR(std::abs(turned.x), upright.y, 0.5f);
  EXPECT_NEAR(std::abs(turned.y), upright.x, 0.5f);
  EXPECT_NEAR(span(*label).x, label->Size().x, 0.01f) << "the label stays upright";
  EXPECT_GT(widest, leaderAtRest.x + 1) << "the leader's icon grew as it pulsed";

  button->faceRotation = 0;
  button->leaderPulsing = false;
  engine->RunFrames(3);
  EXPECT_NEAR(span(*face).x, upright.x, 0.01f);
  EXPECT_NEAR(span(*leader).x, leaderAtRest.x, 0.01f);
}

}  // namespace
}  // namespace Kelvarin::UI
