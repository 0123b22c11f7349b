// The damage numbers over a fight: they grow in, wait, rise and fade on the real clock,
// go once their movement is over, and stack upwards on one unit.
#include "ui/hud/UIHUDText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ai/CombatSystem.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Text.h"
#include "model/rules/RulesLoader.h"
#include "render/PieceArt.h"

namespace Kelvarin::UI {
namespace {

// Frames of a quarter second: every age the tests name is a whole number of frames.
struct HudScene {
  // The engine is given a pointer to this log. Members are destroyed in reverse order, so the log
  // must stay declared before the engine to outlive it.
  Engine::Log quiet{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  UIHUDText* hud = nullptr;
  explicit HudScene(std::unique_ptr<Engine::Backend> backend = nullptr) {
    Engine::EngineConfig config;
    // The quarter-second step belongs to the default backend. A scene given its own backend runs
    // on that one's clock, and ages counted in frames no longer hold there.
    config.backend = backend ? std::move(backend) : std::make_unique<Engine::HeadlessBackend>(0.25);
    config.log = &quiet;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    RegisterHUDText(*engine);
    Engine::ObjectHandle h = engine->Instantiate(kHUDTextTemplate);
    hud = h->GetComponent<UIHUDText>();
    engine->Frame();
  }
  double Now() const { return engine->Time().realtimeSinceStartup; }
  // Frames until the clock has moved `seconds` on from `from`.
  void RunUntil(double from, double seconds) {
    while (Now() - from < seconds - 1e-9) engine->Frame();
  }
  // Size and height are set on the text's parent object, while the colour is on the text itself.
  static Engine::Transform& Of(const UIHUDText::Entry& e) { return e.text->GetObject().Parent()->GetTransform(); }
};

TEST(HUDText, ATextGrowsInWaitsRisesFadesAndGoesAfterItsMovement) {
  HudScene s;
  struct Case {
    float wait;
    double age;      // since it was added
    float scale;     // its size
    float alpha;
    bool rising;
  };
  // Age counts from the adding and includes the wait, so a wait of 2 at age 3 is one second into
  // the movement. At age 2 that text has not begun to rise, and its offset is still zero. A text
  // without a wait is at half opacity at age 2, just before it goes.
  const Case cases[] = {
      {0, 0.25, 0.2f, 1, true},  {0, 1.0, 0.2f, 1, true},  {0, 2.0, 0.2f, 0.5f, true},
      {2, 1.0, 0.2f, 1, false},  {2, 2.0, 0.2f, 1, false}, {2, 3.0, 0.2f, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << ", age " << c.age);
    const double start = s.Now();
    s.hud->Add("12", Engine::Color(1, 0, 0, 1), 40, c.wait);
    // The handle is kept apart from the entry because the two go at different times: the entry
    // leaves the list first, and the handle turns false a frame later when the object is
    // destroyed.
    const Engine::Handle<Engine::Ui::Text> text = s.hud->entries.back().text;
    EXPECT_FLOAT_EQ(text->GetObject().Parent()->GetTransform().LocalScale().x, UIHUDText::kMinScale)
        << "a zero scale is raised to the smallest";
    s.RunUntil(start, c.age);
    ASSERT_EQ(s.hud->entries.size(), 1u);
    const UIHUDText::Entry& e = s.hud->entries.front();
    EXPECT_NEAR(HudScene::Of(e).LocalScale().y, c.scale, 1e-4);
    EXPECT_NEAR(text->GetColor().a, c.alpha, 1e-4);
    EXPECT_EQ(e.offset > 0, c.rising) << e.offset;
    EXPECT_FLOAT_EQ(text->GetColor().r, 1) << "the colour keeps its red";
    // Still shown at a movement age of exactly two seconds, gone in the frame after.
    s.RunUntil(start, c.wait + 2.0);
    ASSERT_EQ(s.hud->entries.size(), 1u);
    // This is the smooth curve 3t² - 2t³ at t = 2/3, scaled by 10: 12/9 - 16/27 = 20/27, or about
    // 7.41. The text goes before the curve reaches its full height of 10.
    EXPECT_NEAR(s.hud->entries.front().offset, 10.0f * (3 * 4.0f / 9 - 2 * 8.0f / 27), 1e-3);
    // This frame brings the movement age to 2.25 seconds, past the limit of two.
    s.engine->Frame();
    EXPECT_TRUE(s.hud->entries.empty());
    s.engine->Frame();
    EXPECT_FALSE(text) << "its object is gone";
  }
}

TEST(HUDText, TextsAddedTogetherStackOneHeightApartAndRiseTogether) {
  HudScene s;
  const double start = s.Now();
  // Entries keep the order of adding, so index 0 is the oldest and stands highest: 8 above the
  // next and 16 above the newest.
  for (const char* n : {"3", "14", "27"}) s.hud->Add(n, Engine::Color(1, 0, 0, 1), 40, 0);
  s.RunUntil(start, 0.25);
  ASSERT_EQ(s.hud->entries.size(), 3u);
  const float lowest = HudScene::Of(s.hud->entries[2]).LocalPosition().y;
  EXPECT_NEAR(HudScene::Of(s.hud->entries[1]).LocalPosition().y - lowest, 8, 1e-4);
  EXPECT_NEAR(HudScene::Of(s.hud->entries[0]).LocalPosition().y - lowest, 16, 1e-4);
  s.RunUntil(start, 1.5);
  const float risen = HudScene::Of(s.hud->entries[2]).LocalPosition().y;
  EXPECT_GT(risen, lowest);
  // The three are equally old and have risen by the same amount, so the distance is still 16.
  EXPECT_NEAR(HudScene::Of(s.hud->entries[0]).LocalPosition().y - risen, 16, 1e-4);

  // A later text sits lowest; an older one that rose further floats at its own height.
  s.hud->Add("5", Engine::Color(1, 0, 0, 1), 40, 0);
  s.engine->Frame();
  ASSERT_EQ(s.hud->entries.size(), 4u);
  EXPECT_EQ(s.hud->entries.back().text->GetText(), "5");
  // Nothing lies under the newest text, so its height is just its own offset.
  EXPECT_FLOAT_EQ(HudScene::Of(s.hud->entries.back()).LocalPosition().y, s.hud->entries.back().offset);
  EXPECT_LT(HudScene::Of(s.hud->entries.back()).LocalPosition().y, HudScene::Of(s.hud->entries[2]).LocalPosition().y);
  // An older text may be held above its own offset by the one below it, so the check is for at
  // least that height and not for equality.
  EXPECT_GE(HudScene::Of(s.hud->entries[2]).LocalPosition().y, s.hud->entries[2].offset);
}

TEST(HUDText, AFightPutsRedNumbersOverTheHitObjectAndClearsThemASecondLater) {
  HudScene s;
  auto& combat = s.engine->CreateObject("Combat").AddComponent<Game::CombatSystem>();
  Engine::Object& unit = s.engine->CreateObject("Unit");
  s.engine->Frame();
  combat.ShowHUDText(unit, 12);
  EXPECT_EQ(unit.GetComponentInChildren<UIHUDText>(), nullptr) << "no template named, no numbers";

  // With a template named, each of the two calls puts its own numbers object under the unit, which
  // is why two are expected below and not one with two entries.
  combat.hudTextTemplate = kHUDTextTemplate;
  combat.ShowHUDText(unit, 12);
  combat.ShowHUDText(unit, 4);
  s.engine->Frame();
  std::vector<UIHUDText*> shown = s.engine->FindComponents<UIHUDText>();
  // The search covers the whole engine and also finds the scene's own object, which has to be
  // taken out before counting.
  std::erase(shown, s.hud);
  ASSERT_EQ(shown.size(), 2u);
  const UIHUDText::Entry& e = shown[0]->entries.at(0);
  EXPECT_EQ(e.text->GetText(), "12");
  EXPECT_EQ(e.text->FontSize(), 40);
  EXPECT_FLOAT_EQ(e.text->GetColor().g, 0);
  EXPECT_EQ(shown[0]->GetObject().Parent(), &unit);

  combat.ClearAllHUD();
  const double cleared = s.Now();
  // The numbers outlast the call that clears them. The two checks, at 0.75 and 1.5 seconds, lie on
  // either side of the second.
  s.RunUntil(cleared, 0.75);
  EXPECT_NE(unit.GetComponentInChildren<UIHUDText>(), nullptr);
  s.RunUntil(cleared, 1.5);
  EXPECT_EQ(unit.GetComponentInChildren<UIHUDText>(), nullptr);
}

// The picture: a unit hit three times, its numbers over it, facing the camera.
TEST(HUDText, DrawnOverAUnit) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  Engine::Log log{Engine::Log::Silent{}};
  auto backend = Engine::OffscreenBackend::Create(log, 640, 360, &why);
  ASSERT_TRUE(backend) << why;
  // Ownership of the backend moves into the engine on the next line. This plain pointer stays
  // usable for reading the picture as long as the scene lives.
  Engine::OffscreenBackend* offscreen = backend.get();
  HudScene s(std::move(backend));
  Engine::Engine& e = *s.engine;
  e.GetGraphics().SetAssets(Engine::Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
  const auto rules = Game::InstallRules(std::filesystem::path(VDN_SOURCE_DIR) / "data" / "rules");
  const auto art = Game::PieceArt::Create(e);
  // The unit's model can be instantiated by name once its template is registered, so this comes
  // before the next line.
  art->RegisterTemplates(e, *rules);
  Engine::ObjectHandle unit = e.Instantiate(rules->unitTypes.front().modelFile, {0, 0, 0}, Engine::Quat::Identity());
  ASSERT_TRUE(unit);
  Engine::Object& eye = e.CreateObject("Camera");
  // The background's red is 0.35, about 89 of 255. That is well under the 180 the count below asks
  // for, so empty ground is not taken for a number.
  eye.AddComponent<Engine::Camera>().backgroundColor = Engine::Color(0.35f, 0.55f, 0.35f, 1);
  eye.GetTransform().SetPosition({0, 40, -60});
  eye.GetTransform().LookAt({0, 22, 0});
  Engine::ObjectHandle numbers = e.Instantiate(kHUDTextTemplate, unit.Get());
  UIHUDText* hud = numbers->GetComponent<UIHUDText>();
  for (const char* n : {"30", "7", "12"}) hud->Add(n, Engine::Color(1, 0, 0, 1), 40, 0);
  // The numbers have no wait and live for two seconds, so the picture must be read before that
  // time has passed on the backend's clock.
  for (int i = 0; i < 30; ++i) e.Frame();
  const std::vector<std::uint8_t> frame = offscreen->ReadFrame();
  int red = 0;
  // A pixel is four bytes with red, green and blue first. The comparison adds 1 for a strongly red
  // pixel and 0 otherwise, and `i + 3` keeps the reads inside the buffer.
  for (std::size_t i = 0; i + 3 < frame.size(); i += 4) red += frame[i] > 180 && frame[i + 1] < 60 && frame[i + 2] < 60;
  EXPECT_GT(red, 200) << "the numbers show in red";
  // The picture is saved when the variable names a folder; the check on red pixels runs either
  // way.
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR")) {
    EXPECT_TRUE(offscreen->SaveScreenshot(std::filesystem::path(dir) / "UIHUDText.png"));
  }
}

}  // namespace
}  // namespace Kelvarin::UI
