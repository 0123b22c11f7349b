// The tutorial advisor over a small real game: its bubble's placement beside a target,
// and the chain of events the tutorial starts, shown one per close, each marked shown,
// with its box and arrow, and not started again after the game is saved and loaded.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "model/party/Party.h"
#include "model/services/Global.h"
#include "model/rules/AdvisorData.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/ScreenStack.h"
#include "ui/hud/UIAdvisor.h"
#include "world/AdvisorScene.h"
#include "world/WorldScene.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::AdvisorScreenPosEnum;

// Tests the advisor at two levels: the placement functions on bare rectangles, then the tutorial's
// chains played through the open bubble in a running game. In the played tests a chain starts from
// the world or from StartTutorialChain, the bubble shows its current event, and a click on Close
// brings the next event or hides the bubble. The record of what has been shown lives in the shared
// AdvisorData instance, which the tests read beside the bubble. The fixture opens the advisor
// before a chain is started, and the last test replaces the whole scene by loading a save.
TEST(AdvisorPlacement, TheBubbleStandsBesideItsTargetByThePlacement) {
  const Engine::Ui::Rect target{300, 200, 100, 40};
  const Engine::Vec2 bubble{440, 170};
  const Engine::Vec2 centre = AdvisorBubbleCentre(AdvisorScreenPosEnum::Center, target, bubble);
  EXPECT_EQ(centre, Engine::Vec2(350, 220));
  // Half the target, half the bubble and a gap of 20 on each axis: 50 + 220 + 20 = 290 across and
  // 20 + 85 + 20 = 125 up. Right of the target the bubble's centre is therefore at x = 350 + 290 =
  // 640. The Up placements add dy, so y grows upwards here.
  const float dx = 50 + 220 + 20, dy = 20 + 85 + 20;
  const struct {
    AdvisorScreenPosEnum pos;
    Engine::Vec2 shift;
  } cases[] = {{AdvisorScreenPosEnum::Right, {dx, 0}},      {AdvisorScreenPosEnum::Left, {-dx, 0}},
               {AdvisorScreenPosEnum::UpRight, {dx, dy}},   {AdvisorScreenPosEnum::UpLeft, {-dx, dy}},
               {AdvisorScreenPosEnum::DownRight, {dx, -dy}}, {AdvisorScreenPosEnum::DownLeft, {-dx, -dy}},
               {AdvisorScreenPosEnum::CenterUp, {0, dy}},   {AdvisorScreenPosEnum::CenterDown, {0, -dy}}};
  for (const auto& c : cases) {
    const Engine::Vec2 at = AdvisorBubbleCentre(c.pos, target, bubble);
    EXPECT_FLOAT_EQ(at.x - centre.x, c.shift.x) << Kelvarin::EnumName(c.pos);
    EXPECT_FLOAT_EQ(at.y - centre.y, c.shift.y) << Kelvarin::EnumName(c.pos);
  }
  // Beside the whole screen a bubble would leave it; it is kept on, against the edge.
  const Engine::Ui::Rect screen{0, 0, 1280, 720};
  // With the whole screen as target, DownRight puts the centre at (640 + 880, 360 - 465) = (1520,
  // -105). The clamp brings it back to half a bubble plus the arrow's room from the right and
  // bottom edges.
  EXPECT_EQ(KeepBubbleOnScreen(AdvisorBubbleCentre(AdvisorScreenPosEnum::DownRight, screen, bubble), bubble, screen),
            Engine::Vec2(1280 - 220 - kAdvisorArrowRoom, 85 + kAdvisorArrowRoom));
  // A bubble that already fits must come back unmoved.
  EXPECT_EQ(KeepBubbleOnScreen({640, 360}, bubble, screen), Engine::Vec2(640, 360));
  EXPECT_EQ(AdvisorArrowName(Game::AdvisorTooltipArrow::None), "");
  EXPECT_EQ(AdvisorArrowName(Game::AdvisorTooltipArrow::BottomLeft), "ArrowBottomLeft");
}

// Opens the advisor once the loaded scene's stack has started.
struct AdvisorOpener : Engine::Component {
  // Looks for the stack on its own object, so it has to be added to the object that carries the
  // ScreenStack. Without one it opens nothing.
  void OnStart() override {
    if (auto* stack = GetObject().GetComponent<ScreenStack>()) stack->Open<UIAdvisor>("hud/Advisor");
  }
};

struct Tutorial : Testing::ScreenFixture {
  UIAdvisor* advisor = nullptr;
  // A failed ASSERT here keeps the test body from running, so the tests can use advisor and the
  // event data without checking them again.
  void SetUp() override {
    ASSERT_TRUE(Game().started);
    ASSERT_TRUE(Game::AdvisorData::instance && Game::AdvisorData::instance->GetEvent("GameIntro"))
        << "the scene holds the shipped advisor events";
    advisor = stack->Open<UIAdvisor>("hud/Advisor");
    ASSERT_TRUE(advisor);
  }
  std::string Tr(const std::string& key) { return Utils::TranslationManager::GetTranslation(key).value_or(""); }
};

// Declining comes first because it must leave the events unmarked; the same game then accepts and
// plays the chain from its beginning.
TEST_F(Tutorial, DeclinedItStartsNothingAndAcceptedItShowsTheIntroductionsChainOnePerClose) {
  Game::HexWorld& world = *Game().world;
  world.ActivateTutorialOrNot(InputBoxResponseEnum::Cancel);
  EXPECT_FALSE(Game().party->tutorial);
  EXPECT_FALSE(advisor->IsShown());
  EXPECT_FALSE(Game::StartTutorialChain("TechList")) << "no tutorial, no lesson";

  world.ActivateTutorialOrNot(InputBoxResponseEnum::Ok);
  ASSERT_TRUE(Game().party->tutorial);
  Game::AdvisorData& events = *Game::AdvisorData::instance;
  std::vector<std::string> seen;
  // The cap of 10 ends the loop if a close never hides the bubble; the comparison of the names
  // afterwards then fails instead of the test hanging.
  for (int i = 0; i < 10 && advisor->IsShown(); ++i) {
    ASSERT_TRUE(advisor->Current());
    const std::string name = advisor->Current()->name;
    seen.push_back(name);
    EXPECT_TRUE(events.GetEvent(name)->alreadyDisplayed) << name << " is marked once on screen";
    // The text is looked up by the event's name, so GameIntro has to show the translation of
    // TUT_GameIntro.
    EXPECT_EQ(advisor->Message(), Tr("TUT_" + name));
    // An event is marked when it appears, not when its predecessor does, so the next one must
    // still be unmarked until this bubble is closed.
    const std::string next = events.GetEvent(name)->nextEvent;
    if (!next.empty()) {
      EXPECT_FALSE(events.GetEvent(next)->alreadyDisplayed) << next << " waits";
    }
    if (name == "GameIntro") {
      EXPECT_TRUE(Find("UIAdvisor/Background").ActiveSelf()) << "the introduction blocks the map";
      EXPECT_EQ(advisor->ArrowShown(), "");
    }
    if (name == "FirstSettler") {
      EXPECT_EQ(advisor->ArrowShown(), "ArrowBottomLeft");
      // The layout is brought up to date before the bubble's rectangle is read, since no frame has
      // been run here since the last close.
      stack->GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
      const Engine::Ui::Rect at = Engine::Ui::RequireRect(Find("UIAdvisor/Bubble")).ScreenRect();
      EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x + at.width <= 1280 && at.y + at.height <= 720) << "on screen";
      EXPECT_FALSE(Find("UIAdvisor/Background").ActiveSelf());
      PictureAs("AdvisorWithArrow");
    }
    if (name == "GameIntro") PictureAs("Advisor");
    Click("UIAdvisor/Bubble/Close");
  }
  // Checks order and number together: a skipped, repeated or swapped event changes the list.
  EXPECT_EQ(seen, (std::vector<std::string>{"GameIntro", "GameIntro2", "FirstSettler", "FirstSettler2"}));
  EXPECT_FALSE(advisor->IsShown());
  // Shown once per game: asked again, the chain starts nothing.
  EXPECT_FALSE(Game::StartTutorialChain("GameIntro"));
  EXPECT_FALSE(advisor->IsShown());
}

TEST_F(Tutorial, TwoChainsShareTheBubbleAndBothMoveOnAtTheSameClose) {
  // The flag is set directly because accepting through the world would also start the introduction
  // and fill the bubble.
  Game().party->tutorial = true;
  ASSERT_TRUE(Game::StartTutorialChain("FirstCity"));
  EXPECT_EQ(advisor->Current()->name, "FirstCity");
  ASSERT_TRUE(Game::StartTutorialChain("TechList"));
  EXPECT_EQ(advisor->Current()->name, "TechList") << "the later chain refills the bubble at once";
  Click("UIAdvisor/Bubble/Close");
  ASSERT_TRUE(advisor->IsShown());
  const std::string after = advisor->Current()->name;
  // Either follower may be the one left in the bubble, as the order in which the two chains
  // advance is not fixed here. The marks checked next show that both did advance.
  EXPECT_TRUE(after == "FirstCity2" || after == "TechList2") << after;
  EXPECT_TRUE(Game::AdvisorData::instance->GetEvent("FirstCity2")->alreadyDisplayed);
  EXPECT_TRUE(Game::AdvisorData::instance->GetEvent("TechList2")->alreadyDisplayed);
}

TEST_F(Tutorial, ShownEventsAreNotShownAgainAfterTheGameIsSavedAndLoaded) {
  Engine::Testing::TempDir dir;
  const std::string file = (dir / "tutorial.vdn").string();
  Game::HexWorld& world = *Game().world;
  world.ActivateTutorialOrNot(InputBoxResponseEnum::Ok);
  while (advisor->IsShown()) Click("UIAdvisor/Bubble/Close");
  world.SaveParty(file);

  // The loaded game is a fresh scene with its own advisor.
  Engine::Assets* assets = &this->assets;
  // The loaded game's scene needs an event system, a stack and an advisor of its own. The assets
  // pointer is captured by value, so the builder does not depend on this function's local
  // variable.
  engine->RegisterScene("World", [assets](Engine::Engine& e) {
    Game::BuildWorldScene(e);
    e.CreateObject("EventSystem").AddComponent<Engine::Ui::EventSystem>();
    auto& screens = e.CreateObject("Screens").AddComponent<ScreenStack>();
    screens.options.assets = assets;
    screens.GetObject().AddComponent<AdvisorOpener>();
  });
  // The handle turns false when the first world is gone. Waiting for that as well as for a started
  // instance keeps the test from taking the old world for the loaded one.
  const Engine::Handle<Game::HexWorld> before(&world);
  world.LoadParty(file);
  ASSERT_TRUE(engine->RunUntil(
      [&] { return !before && Game::HexWorld::Instance() && Game::HexWorld::Instance()->isStarted; }, 20000));
  ASSERT_TRUE(Game::Global::party && Game::Global::party->tutorial) << "the tutorial goes on in the loaded game";
  // The advisor member belongs to the first scene, so the new one is fetched through the slot, and
  // the cast gives access to IsShown.
  auto* loaded = dynamic_cast<UIAdvisor*>(Game::AdvisorSlot::Instance());
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(Game::AdvisorData::instance);
  // GameIntro2 was marked by the closes before the save, so finding it marked shows that the
  // record went through the file.
  EXPECT_TRUE(Game::AdvisorData::instance->GetEvent("GameIntro2")->alreadyDisplayed);
  EXPECT_FALSE(Game::StartTutorialChain("GameIntro"));
  EXPECT_FALSE(loaded->IsShown());
  // A lesson not yet given still comes.
  EXPECT_TRUE(Game::StartTutorialChain("TechList"));
  EXPECT_TRUE(loaded->IsShown());
  // The fixture's stack belonged to the scene that the load replaced, so the pointer is cleared
  // rather than left aimed at it.
  stack = nullptr;
}

}  // namespace
}  // namespace Kelvarin::UI
