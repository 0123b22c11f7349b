// Toggles, toggle groups and sliders: values, clamping, and change events that fire
// once per change, from code and from the pointer and the keys.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;

using Widgets = UiScene;

void Click(EventSystem& events, Vec2 at) {
  events.InjectMove(at);
  events.InjectDown(at);
  events.InjectUp(at);
  events.Process();
}

TEST_F(Widgets, ATogglesEventFiresOncePerChangeAndItsCheckMarkFollows) {
  Image& box = Box("Check", {100, 100}, {30, 30});
  Toggle& t = box.GetObject().AddComponent<Toggle>();
  Image& mark = Box("Mark", {15, 15}, {20, 20}, &box.GetObject());
  t.SetGraphic(Handle<Graphic>(&mark));
  std::vector<bool> heard;
  t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  EXPECT_FALSE(mark.Enabled()) << "off: no check mark";
  t.SetIsOn(true);
  t.SetIsOn(true);
  EXPECT_EQ(heard, std::vector<bool>({true})) << "the same value again is no change";
  EXPECT_TRUE(mark.Enabled());
  t.SetIsOnWithoutNotify(false);
  EXPECT_EQ(heard.size(), 1u);
  Click(*events, {100, 100});
  EXPECT_TRUE(t.IsOn());
  t.SetInteractable(false);
  Click(*events, {100, 100});
  EXPECT_TRUE(t.IsOn()) << "not interactable: clicks do nothing";
  EXPECT_EQ(heard, std::vector<bool>({true, true}));
}

TEST_F(Widgets, AGroupKeepsOneOnUnlessItMaySwitchOff) {
  ToggleGroup& group = engine.CreateObject("Group").AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::string heard;
  for (int i = 0; i < 3; ++i) {
    Image& img = Box("T" + std::to_string(i), {100.0f + 50 * static_cast<float>(i), 100}, {30, 30});
    Toggle& t = img.GetObject().AddComponent<Toggle>();
    t.SetGroup(&group);
    t.onValueChanged.AddListener([&heard, i](bool on) { heard += std::to_string(i) + (on ? "+" : "-"); });
    toggles.push_back(&t);
  }
  Click(*events, {100, 100});
  EXPECT_EQ(group.ActiveToggle(), toggles[0]);
  Click(*events, {200, 100});
  EXPECT_EQ(group.ActiveToggle(), toggles[2]);
  EXPECT_EQ(heard, "0+0-2+") << "the one before goes off, once";
  Click(*events, {200, 100});
  EXPECT_TRUE(toggles[2]->IsOn()) << "one stays on";
  group.SetAllowSwitchOff(true);
  Click(*events, {200, 100});
  EXPECT_FALSE(group.AnyOn());
  toggles[1]->SetIsOn(true);
  toggles[0]->SetIsOn(true);
  EXPECT_EQ(group.ActiveToggle(), toggles[0]);
  EXPECT_FALSE(toggles[1]->IsOn()) << "from code as well";
  group.SetAllOff();
  EXPECT_FALSE(group.AnyOn());
  // A destroyed member leaves the group.
  toggles[2]->SetIsOn(true);
  toggles[2]->GetObject().Destroy();
  engine.Frame();
  EXPECT_EQ(group.ActiveToggle(), nullptr);
}

TEST_F(Widgets, ASliderClampsRoundsAndFollowsThePointerAndTheKeys) {
  Image& track = Box("Track", {300, 100}, {200, 20});  // 200..400 across
  Slider& s = track.GetObject().AddComponent<Slider>();
  RectTransform& fill = Add("Fill", &track.GetObject(), {0, 0}, {0, 1}, {0, 0.5f}, {}, {0, 0});
  s.SetFillRect(Handle<RectTransform>(&fill));
  s.SetRange(10, 20);
  std::vector<float> heard;
  s.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  struct Case {
    float set, want;
    bool whole;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {15, 15, false}, {25, 20, false}, {-5, 10, false}, {nan, 10, false}, {12.25f, 12.25f, false},
      {12.6f, 13, true}, {19.5f, 20, true}, {12.4f, 12, true},
  };
  for (const Case& c : cases) {
    s.SetWholeNumbers(c.whole);
    s.SetValue(c.set);
    EXPECT_EQ(s.Value(), c.want) << c.set;
  }
  EXPECT_EQ(heard, std::vector<float>({15, 20, 10, 12.25f, 12, 13, 20, 12}))
      << "once per change; making a value whole is a change too";
  EXPECT_NEAR(fill.AnchorMax().x, 0.2f, 1e-5f) << "the fill follows the value";

  heard.clear();
  s.SetWholeNumbers(false);
  Click(*events, {350, 100});  // three quarters along
  EXPECT_NEAR(s.Value(), 17.5f, 1e-4f);
  EXPECT_EQ(heard.size(), 1u);
  ASSERT_EQ(events->Selected(), &track.GetObject()) << "pressing focuses it";
  events->InjectKey(Key::Left);
  events->Process();
  EXPECT_NEAR(s.Value(), 16.5f, 1e-4f);
  s.SetValueWithoutNotify(11);
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(s.Value(), 11);
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
