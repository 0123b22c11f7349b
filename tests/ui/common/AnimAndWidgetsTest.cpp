// The animation scripts and the small widgets on the frame clock (60 frames a second).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/Anim.h"
#include "ui/common/UIWidgets.h"
#include "model/enums/CombatEnums.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;

// Adds animation scripts and widgets to plain engine objects, sets their public fields, then steps
// the engine and reads the state back. Time passes through Frames() or engine->Frame(), at the
// fixture's 1/60 s a step, so waits are counted in frames. Fields are set before the call or
// activation that starts a script. The button test passes no time at all: it calls the pointer
// handlers itself, in the order a real pointer would cause.
struct Scripts : Testing::ScreenFixture {
  Engine::Object& Make(const std::string& name) { return engine->CreateObject(name); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  static std::vector<Ui::Sprite> Sprites(int n) {
    std::vector<Ui::Sprite> out;
    for (int i = 0; i < n; ++i) out.push_back(Ui::Sprite::Of(std::make_shared<Engine::Texture>(2, 2)));
    return out;
  }
};

TEST_F(Scripts, TheSpriteAnimatorCyclesAndOneStartAfterAStopRunsOneCycle) {
  Engine::Object& o = Make("Spinner");
  auto& image = o.AddComponent<Ui::Image>();
  auto& anim = o.AddComponent<Anim::SpriteAnimator>();
  anim.image = &image;
  anim.sprites = Sprites(3);
  anim.framePerSecond = 10;
  engine->Frame();
  anim.Anim();
  Frames(7);  // past 0.1 s: the second sprite
  EXPECT_EQ(anim.Index(), 1);
  EXPECT_EQ(image.GetSprite().texture, anim.sprites[1].texture);
  // At 10 sprites a second each lasts 6 frames. The 7 frames before and these 12 make 19, past the
  // third change at 18, so the index has gone 0, 1, 2 and back to 0.
  Frames(12);
  EXPECT_EQ(anim.Index(), 0) << "after the last sprite comes the first";

  // Stopped and started again before the running cycle saw the stop: still one cycle.
  anim.Stop();
  anim.Anim();
  // Five sprite times pass, enough for a superseded cycle to reach its next step; had it survived,
  // the count would be 2.
  Frames(30);
  EXPECT_EQ(anim.CyclesStepping(), 1);
  anim.Stop();
  // Ten frames outlast one 6-frame sprite time, so even a cycle that notices the stop only at its
  // next step has ended.
  Frames(10);
  EXPECT_EQ(anim.CyclesStepping(), 0);
  EXPECT_FALSE(anim.IsRunning());
}

TEST_F(Scripts, NothingToShowOrNoSpeedPlaysNothing) {
  Engine::Object& o = Make("Empty");
  auto& image = o.AddComponent<Ui::Image>();
  auto& empty = o.AddComponent<Anim::SpriteAnimator>();
  empty.image = &image;
  engine->Frame();
  empty.Anim();
  Frames(5);
  EXPECT_FALSE(empty.IsRunning()) << "an empty list is not indexed";
  EXPECT_EQ(empty.CyclesStepping(), 0);

  auto& still = Make("Still").AddComponent<Anim::SpriteAnimator>();
  still.sprites = Sprites(2);
  // At 0 sprites a second there is no finite time per sprite, so Anim() must refuse although the
  // list has two sprites.
  still.framePerSecond = 0;
  engine->Frame();
  still.Anim();
  Frames(3);
  EXPECT_FALSE(still.IsRunning());

  auto& sheet = Make("Sheet").AddComponent<Anim::SpriteSheet>();
  EXPECT_FLOAT_EQ(sheet.RunTimeInSeconds(), 2.5f) << "5 x 5 cells at 10 a second";
  sheet.FramesPerSecond = 0;
  EXPECT_EQ(sheet.RunTimeInSeconds(), 0.0f);
  Frames(3);

  int loads = 0;
  Engine::Object& seqObject = Make("Sequence");
  // The sequence begins to play by itself once active, so the object stays inactive until the
  // fields and the loader are set.
  seqObject.SetActive(false);
  auto& seq = seqObject.AddComponent<Anim::ImageSequence>();
  seq.maxFrame = 10;
  seq.speed = 0;
  seq.loadTexture = [&](const std::string&) {
    ++loads;
    return std::make_shared<Engine::Texture>(1, 1);
  };
  seqObject.SetActive(true);
  Frames(3);
  EXPECT_FALSE(seq.isPlaying);
  EXPECT_EQ(loads, 0);
}

TEST_F(Scripts, TheImageSequenceLoadsAheadAndEndsAfterItsLastFrame) {
  std::vector<std::string> loaded;
  Engine::Object& o = Make("Explosion");
  o.SetActive(false);
  auto& seq = o.AddComponent<Anim::ImageSequence>();
  seq.sequencePath = "Textures/Nuke/frame";
  // The last index, not the count: frames 0 to 11 make the 12 loads expected below.
  seq.maxFrame = 11;
  seq.speed = 30;
  seq.buffer = 4;
  seq.loadTexture = [&](const std::string& path) {
    loaded.push_back(path);
    return std::make_shared<Engine::Texture>(1, 1);
  };
  o.SetActive(true);
  engine->Frame();
  EXPECT_TRUE(seq.isPlaying);
  ASSERT_GE(loaded.size(), 4u);
  EXPECT_EQ(loaded[0], "Textures/Nuke/frame0000");
  EXPECT_EQ(loaded[3], "Textures/Nuke/frame0003");
  Frames(40);  // 12 frames at 30 a second take 0.4 s
  EXPECT_FALSE(seq.isPlaying);
  EXPECT_EQ(loaded.size(), 12u) << "every frame once, none past the last";
  // The number is padded to four digits but not cut to them: 3 gives 0003, 12345 stays whole.
  EXPECT_EQ(Anim::ImageSequence::FrameName("f", 12345), "f12345");
}

TEST_F(Scripts, SimpleAnimUIGoesOutAndBackAndReturnsHomeWhenStopped) {
  Engine::Object& o = Make("Leader");
  auto& anim = o.AddComponent<Anim::SimpleAnimUI>();
  anim.animType = Anim::SimpleAnimUI::AnimTypeEnum::TranslateAndScale;
  anim.speed = 2;  // a half-cycle in 0.5 s
  anim.translatePower = {0, 10, 0};
  anim.scalePower = {2, 2, 2};
  anim.Animate();
  // 16 frames are 0.27 s, just over half the way out; an even pace would put y near 5.3, and the
  // lower bounds leave room for easing.
  Frames(16);
  EXPECT_GT(o.GetTransform().LocalPosition().y, 3.0f);
  EXPECT_GT(o.GetTransform().LocalScale().x, 1.3f);
  anim.Stop();
  Frames(2);
  EXPECT_EQ(o.GetTransform().LocalPosition().y, 0.0f);
  EXPECT_EQ(o.GetTransform().LocalScale().x, 1.0f);

  auto& tilt = Make("Projector").AddComponent<Anim::WireframeProjectorAnimator>();
  tilt.speed = 600;
  tilt.MoveDown();
  Frames(20);
  EXPECT_FALSE(tilt.IsMoving());
  EXPECT_NEAR(tilt.GetTransform().EulerAngles().x, 90.0f, 0.01f);
}

TEST_F(Scripts, TheFrameCounterReadsTheRateInItsColour) {
  struct Row {
    float rate;
    Engine::Color color;
  };
  for (const Row& r : {Row{60, {0, 1, 0, 1}}, Row{25, {1, 0.92156863f, 0.015686275f, 1}}, Row{8, {1, 0, 0, 1}}}) {
    const Engine::Color c = UIFPS::ColorOf(r.rate);
    EXPECT_EQ(c.r, r.color.r) << r.rate;
    EXPECT_EQ(c.g, r.color.g) << r.rate;
  }
  Engine::Object& o = Make("Fps");
  auto& text = o.AddComponent<Ui::Text>();
  auto& fps = o.AddComponent<UIFPS>();
  fps.txtFPS = &text;
  Frames(2);
  // The rate comes from the fixed step of the engine's clock, not from how fast the machine runs,
  // which lets the text be compared exactly.
  EXPECT_EQ(text.GetText(), "60.00 FPS");
  EXPECT_EQ(text.GetColor().g, 1.0f);
}

TEST_F(Scripts, TheReleaseButtonClicksOnlyOverItselfAndNotAfterAListDrag) {
  Engine::Object& list = Make("List");
  auto& scroll = list.AddComponent<CustomScrollRect>();
  Engine::Object& row = engine->CreateObject("Row", &list);
  auto& image = row.AddComponent<Ui::Image>();
  auto& button = row.AddComponent<UIButtonUp>();
  button.image = &image;
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  ASSERT_EQ(button.ScrollRectParent(), &scroll);
  Ui::PointerEventData e;

  button.OnPointerEnter(e);
  button.OnPointerDown(e);
  button.OnBeginDrag(e);
  EXPECT_TRUE(scroll.hasDrag) << "the drag goes to the list";
  // The drag ends before the release, so the click must stay suppressed through that release and
  // no longer: the next press and release count.
  button.OnEndDrag(e);
  button.OnPointerUp(e);
  EXPECT_EQ(clicks, 0) << "dragging the list clicks no row";
  EXPECT_FALSE(scroll.hasDrag);
  button.OnPointerDown(e);
  button.OnPointerUp(e);
  EXPECT_EQ(clicks, 1) << "the next plain tap clicks";

  button.OnPointerDown(e);
  button.OnPointerExit(e);
  button.OnPointerUp(e);
  EXPECT_EQ(clicks, 1) << "released off the button";

  button.OnPointerEnter(e);
  button.SetInteractable(false);
  EXPECT_EQ(image.GetColor().r, button.disabledColor.r);
  button.OnPointerUp(e);
  EXPECT_EQ(clicks, 1);
  button.SetInteractable(true);
  EXPECT_EQ(image.GetColor().r, button.normalColor.r);
  // No new press came after the last OnPointerEnter(): a release over an enabled button is enough
  // to click.
  button.OnPointerUp(e);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace Kelvarin::UI
