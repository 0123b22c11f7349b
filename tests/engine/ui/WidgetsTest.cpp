// Toggles, toggle groups, sliders, scrollbars and the scroll view's settings: values, clamping, and change events that fire
// once per change, from code and from the pointer and the keys.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Tooltip.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;

using Widgets = UiScene;

// The move, the press and the release are injected first and handled by one Process, so a click
// runs no engine frame.
void Click(EventSystem& events, Vec2 at) {
  events.InjectMove(at);
  events.InjectDown(at);
  events.InjectUp(at);
  events.Process();
}

TEST_F(Widgets, ATogglesEventFiresOncePerChangeAndItsCheckMarkFollows) {
  Image& box = Box("Check", {100, 100}, {30, 30});
  Toggle& t = box.GetObject().AddComponent<Toggle>();
  // Placed from the box's bottom left corner, so {15, 15} centres the mark in the 30 x 30 box.
  Image& mark = Box("Mark", {15, 15}, {20, 20}, &box.GetObject());
  t.SetGraphic(Handle<Graphic>(&mark));
  std::vector<bool> heard;
  t.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });
  // SetGraphic has to apply the current state at once: no change and no frame has come between.
  EXPECT_FALSE(mark.Enabled()) << "off: no check mark";
  t.SetIsOn(true);
  t.SetIsOn(true);
  EXPECT_EQ(heard, std::vector<bool>({true})) << "the same value again is no change";
  EXPECT_TRUE(mark.Enabled());
  // Turns the toggle off unheard, so the click below switches it on again and the list ends as two
  // trues with no false between them.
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
    // The boxes centre on x = 100, 150 and 200 and are 30 wide, so they leave gaps and a click
    // reaches just one of them.
    Image& img = Box("T" + std::to_string(i), {100.0f + 50 * static_cast<float>(i), 100}, {30, 30});
    Toggle& t = img.GetObject().AddComponent<Toggle>();
    t.SetGroup(&group);
    // The index is captured by value because the listener outlives the loop's pass; the text is
    // shared by reference, which puts the events of all three toggles in one order.
    t.onValueChanged.AddListener([&heard, i](bool on) { heard += std::to_string(i) + (on ? "+" : "-"); });
    toggles.push_back(&t);
  }
  Click(*events, {100, 100});
  EXPECT_EQ(group.ActiveToggle(), toggles[0]);
  Click(*events, {200, 100});
  EXPECT_EQ(group.ActiveToggle(), toggles[2]);
  // The first click adds "0+". The second adds "0-" before "2+", so the toggle that goes off is
  // heard ahead of the one that replaces it.
  EXPECT_EQ(heard, "0+0-2+") << "the one before goes off, once";
  Click(*events, {200, 100});
  EXPECT_TRUE(toggles[2]->IsOn()) << "one stays on";
  // From here a click on the toggle that is on may leave the group with none; the same click just
  // above changed nothing.
  group.SetAllowSwitchOff(true);
  Click(*events, {200, 100});
  EXPECT_FALSE(group.AnyOn());
  toggles[1]->SetIsOn(true);
  // Being allowed to have none on does not allow two: switching on the first still puts out the
  // second.
  toggles[0]->SetIsOn(true);
  EXPECT_EQ(group.ActiveToggle(), toggles[0]);
  EXPECT_FALSE(toggles[1]->IsOn()) << "from code as well";
  group.SetAllOff();
  EXPECT_FALSE(group.AnyOn());
  // A destroyed member leaves the group.
  toggles[2]->SetIsOn(true);
  // A frame runs after the destruction before the group is asked. The group must then no longer
  // name this toggle, though it was the active one.
  toggles[2]->GetObject().Destroy();
  engine.Frame();
  EXPECT_EQ(group.ActiveToggle(), nullptr);
}

TEST_F(Widgets, ASliderClampsRoundsAndFollowsThePointerAndTheKeys) {
  Image& track = Box("Track", {300, 100}, {200, 20});  // 200..400 across
  Slider& s = track.GetObject().AddComponent<Slider>();
  // The fill has no width of its own and both anchors at the left edge, so what it covers comes
  // from the anchor the slider moves.
  RectTransform& fill = Add("Fill", &track.GetObject(), {0, 0}, {0, 1}, {0, 0.5f}, {}, {0, 0});
  s.SetFillRect(Handle<RectTransform>(&fill));
  // The range is set before the listener is added, so a value it shifts is not recorded.
  s.SetRange(10, 20);
  std::vector<float> heard;
  s.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  struct Case {
    float set, want;
    bool whole;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The rows run in order on one slider, each starting from the value the last one left. NaN
  // follows a clamp to 10 and leaves 10, with no event.
  const Case cases[] = {
      {15, 15, false}, {25, 20, false}, {-5, 10, false}, {nan, 10, false}, {12.25f, 12.25f, false},
      {12.6f, 13, true}, {19.5f, 20, true}, {12.4f, 12, true},
  };
  for (const Case& c : cases) {
    s.SetWholeNumbers(c.whole);
    s.SetValue(c.set);
    EXPECT_EQ(s.Value(), c.want) << c.set;
  }
  // The eight events do not match the eight rows one to one. NaN adds none, while switching to
  // whole numbers turns 12.25 into 12 and adds one before 12.6 is set and rounds to 13.
  EXPECT_EQ(heard, std::vector<float>({15, 20, 10, 12.25f, 12, 13, 20, 12}))
      << "once per change; making a value whole is a change too";
  // The last value is 12, and (12 - 10) / (20 - 10) = 0.2 of the track.
  EXPECT_NEAR(fill.AnchorMax().x, 0.2f, 1e-5f) << "the fill follows the value";

  heard.clear();
  s.SetWholeNumbers(false);
  Click(*events, {350, 100});  // three quarters along
  // The press at 350 lies 150 into the 200 wide track, so 10 + 0.75 * 10 = 17.5. Press and release
  // together make one change.
  EXPECT_NEAR(s.Value(), 17.5f, 1e-4f);
  EXPECT_EQ(heard.size(), 1u);
  ASSERT_EQ(events->Selected(), &track.GetObject()) << "pressing focuses it";
  // The key goes to the selected object, which is why the focus is asserted first. One press moves
  // the value by 1, a tenth of this range.
  events->InjectKey(Key::Left);
  events->Process();
  EXPECT_NEAR(s.Value(), 16.5f, 1e-4f);
  s.SetValueWithoutNotify(11);
  // The click and the key were heard; the silent set to 11 was not.
  EXPECT_EQ(heard.size(), 2u);
  EXPECT_EQ(s.Value(), 11);
}

TEST_F(Widgets, AScrollbarClampsTellsEachChangeOnceAndPlacesItsHandle) {
  // With its pivot at the bottom left the bar covers x 100..120 and y 100..300 on the screen, the
  // numbers the pointer steps below rely on.
  RectTransform& track = Add("Bar", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {20, 200});
  track.GetObject().AddComponent<Image>();
  Scrollbar& bar = track.GetObject().AddComponent<Scrollbar>();
  bar.SetDirection(Scrollbar::Direction::BottomToTop);
  // Stretched over its parent with no extra size, so the anchors the scrollbar sets decide the
  // handle's rectangle alone.
  RectTransform& handle = Add("Handle", &track.GetObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  handle.GetObject().AddComponent<Image>();
  bar.SetHandleRect(Handle<RectTransform>(&handle));
  bar.SetSize(0.25f);
  std::vector<float> told;
  bar.onValueChanged.AddListener([&](float v) { told.push_back(v); });
  struct Step {
    float set;
    bool notify;
    float value;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each step starts from the value before it. The second 0.5 is no change, 2 is cut to 1, NaN
  // keeps that 1, and -3 goes to 0 unheard, so 0.2 is a change again and three values are told.
  const Step steps[] = {{0.5f, true, 0.5f}, {0.5f, true, 0.5f}, {2, true, 1}, {nan, true, 1},
                        {-3, false, 0},     {0.2f, true, 0.2f}};
  for (const Step& s : steps) {
    if (s.notify)
      bar.SetValue(s.set);
    else
      bar.SetValueWithoutNotify(s.set);
    EXPECT_EQ(bar.Value(), s.value) << s.set;
  }
  EXPECT_EQ(told, (std::vector<float>{0.5f, 1, 0.2f}));
  // The handle covers its share of the track, at its place along it.
  EXPECT_NEAR(handle.AnchorMin().y, 0.2f * 0.75f, 1e-5f);
  // A handle of 0.25 leaves 0.75 of the track to travel, so 0.2 puts its lower edge at 0.15 and
  // its upper at 0.4: 30 and 80 up the 200 high bar.
  EXPECT_NEAR(handle.AnchorMax().y, 0.2f * 0.75f + 0.25f, 1e-5f);
  // The size is held to the whole track at most. It is set back to 0.25 before the drag, since a
  // full handle has no room to travel.
  bar.SetSize(7);
  EXPECT_EQ(bar.Size(), 1);

  // Dragged by its handle: the value follows the pointer, grabbed where it was taken.
  bar.SetSize(0.25f);
  bar.SetValue(0);
  told.clear();
  // Runs a frame with the handle back at value 0 before the pointer takes hold of it.
  engine.Frame();
  Vec2 grab{110, 100 + 25};  // the handle covers 100..150 on the screen
  events->InjectMove(grab);
  events->InjectDown(grab);
  engine.Frame();
  // The pointer ends at 200, 75 above the grab at 125. Counting from the grab, not from the
  // handle's edge, keeps the handle from jumping when it is taken.
  for (float y : {140.0f, 160.0f, 200.0f}) {
    events->InjectMove({110, y});
    engine.Frame();
  }
  events->InjectUp({110, 200});
  engine.Frame();
  EXPECT_NEAR(bar.Value(), 75 / 150.0f, 1e-3f) << "moved 75 of the 150 the handle can travel";
  // A press on the track above the handle: a page up.
  float before = bar.Value();
  // At 0.5 the handle covers 175..225, so 295 is on the bare track. A page is the handle's own
  // length, 50 of the 150 it can travel, or a third: the value becomes about 0.83.
  Click(*events, {110, 295});
  EXPECT_NEAR(bar.Value(), before + 0.25f / 0.75f, 1e-3f);
}

TEST_F(Widgets, TheScrollViewsSettingsAreCheckedAndItLetsGoOfAReplacedScrollbar) {
  RectTransform& view = Add("View", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
  view.GetObject().AddComponent<Image>();
  ScrollRect& scroll = view.GetObject().AddComponent<ScrollRect>();
  // Hung from the view's top edge and 800 high in a 200 high view, so it starts scrolled to the
  // top, which is position 1.
  RectTransform& content = Add("Content", &view.GetObject(), {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 800});
  scroll.SetContent(Handle<RectTransform>(&content));
  scroll.SetHorizontal(false);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  scroll.SetDecelerationRate(2);
  EXPECT_EQ(scroll.DecelerationRate(), 1);
  // NaN is refused, not clamped: the 1 from the call before stays. The sensitivity below likewise
  // keeps the 1 it had without being set.
  scroll.SetDecelerationRate(nan);
  EXPECT_EQ(scroll.DecelerationRate(), 1);
  scroll.SetElasticity(-1);
  EXPECT_EQ(scroll.Elasticity(), 0);
  scroll.SetScrollSensitivity(nan);
  EXPECT_EQ(scroll.ScrollSensitivity(), 1);

  auto makeBar = [&](const std::string& name) -> Scrollbar& {
    RectTransform& r = Add(name, nullptr, {0, 0}, {0, 0}, {0, 0}, {400, 100}, {20, 200});
    r.GetObject().AddComponent<Image>();
    Scrollbar& b = r.GetObject().AddComponent<Scrollbar>();
    b.SetDirection(Scrollbar::Direction::BottomToTop);
    return b;
  };
  Scrollbar& first = makeBar("First");
  Scrollbar& second = makeBar("Second");
  scroll.SetVerticalScrollbar(Handle<Scrollbar>(&first));
  engine.Frame();
  // The handle's share is what the view shows of the content: 200 / 800 = 0.25.
  EXPECT_NEAR(first.Size(), 0.25f, 1e-4f);
  EXPECT_NEAR(first.Value(), 1, 1e-4f);
  first.SetValue(0.5f);
  // No frame runs between the set and this check, so the scrollbar's change event has to move the
  // content at once.
  EXPECT_NEAR(scroll.NormalizedPosition(1), 0.5f, 1e-4f);
  scroll.SetVerticalScrollbar(Handle<Scrollbar>(&second));
  // Would move the list to the bottom if the view still listened to the first scrollbar after
  // taking the second.
  first.SetValue(0);
  EXPECT_NEAR(scroll.NormalizedPosition(1), 0.5f, 1e-4f) << "the old scrollbar moves nothing";
  engine.Frame();
  EXPECT_NEAR(second.Value(), 0.5f, 1e-4f) << "the new one shows where the list is";
  second.SetValue(1);
  EXPECT_NEAR(scroll.NormalizedPosition(1), 1, 1e-4f);
}

TEST_F(Widgets, AHiddenScrollbarGivesAnExpandingViewportItsSpace) {
  RectTransform& view = Add("View", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
  view.GetObject().AddComponent<Image>();
  ScrollRect& scroll = view.GetObject().AddComponent<ScrollRect>();
  // The pivot is at the top left, so a viewport that gives up width keeps its left and top edges
  // in place.
  RectTransform& viewport = Add("Viewport", &view.GetObject(), {0, 0}, {1, 1}, {0, 1}, {}, {});
  RectTransform& content = Add("Content", &viewport.GetObject(), {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 800});
  // Fixed to the view's right edge over its full height, 16 wide.
  RectTransform& track = Add("Bar", &view.GetObject(), {1, 0}, {1, 1}, {1, 0.5f}, {}, {16, 0});
  track.GetObject().AddComponent<Image>();
  Scrollbar& bar = track.GetObject().AddComponent<Scrollbar>();
  bar.SetDirection(Scrollbar::Direction::BottomToTop);
  scroll.SetContent(Handle<RectTransform>(&content));
  scroll.SetViewport(Handle<RectTransform>(&viewport));
  scroll.SetHorizontal(false);
  scroll.SetVerticalScrollbar(Handle<Scrollbar>(&bar));
  scroll.SetScrollbarVisibility(1, ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  // Axis 1 is the vertical one. The spacing of 4 is kept between viewport and bar, so a shown bar
  // costs 16 + 4 = 20 of the width.
  scroll.SetScrollbarSpacing(1, 4);
  struct Case {
    float contentHeight;
    bool barShown;
    float viewportWidth;
  };
  // One view goes from shown to hidden and back, so the bar must also return. 201 is just over the
  // view's 200 and already needs it.
  for (Case c : {Case{800, true, 200 - 16 - 4}, Case{150, false, 200}, Case{201, true, 180}}) {
    content.SetSizeDelta({0, c.contentHeight});
    engine.RunFrames(2);
    EXPECT_EQ(bar.GetObject().ActiveSelf(), c.barShown) << c.contentHeight;
    EXPECT_NEAR(viewport.Size().x, c.viewportWidth, 1e-3f) << c.contentHeight;
    EXPECT_NEAR(viewport.Size().y, 200, 1e-3f) << c.contentHeight;
  }
}

TEST_F(Widgets, AnOpenListAndAShownTooltipGoWithTheirElement) {
  Image& box = Box("Order", {400, 400}, {200, 30});
  Dropdown& order = box.GetObject().AddComponent<Dropdown>();
  order.SetOptions({{"Name", {}}, {"Cost", {}}, {"Turns", {}}});
  order.Show();
  ASSERT_TRUE(order.IsExpanded());
  // Handles are kept because they test false once their object is gone, which a plain pointer
  // could not tell.
  ObjectHandle list(order.List());
  // Being the canvas's child, the list does not fall with the dropdown through the hierarchy; the
  // dropdown has to take it along.
  EXPECT_EQ(list->Parent(), &canvas->GetObject()) << "over everything else on the canvas";
  Image& help = Box("Help", {100, 100}, {40, 40});
  Tooltip& tip = help.GetObject().AddComponent<Tooltip>();
  tip.SetText("What it does");
  tip.SetDelay(0);
  events->InjectMove({100, 100});
  engine.Frame();
  engine.Frame();
  ASSERT_TRUE(tip.IsShown());
  ObjectHandle shown(tip.Box());

  // The two ways for an element to go: one is destroyed, the other merely switched off, and both
  // must remove what they opened.
  box.GetObject().Destroy();
  help.GetObject().SetActive(false);
  engine.Frame();
  EXPECT_FALSE(list) << "the list went with its dropdown";
  EXPECT_FALSE(shown) << "the box went with its element";
  // One more left open as the engine goes.
  Dropdown& other = Box("Other", {400, 200}, {200, 30}).GetObject().AddComponent<Dropdown>();
  other.SetOptions({{"Left open", {}}});
  other.Show();
  EXPECT_TRUE(other.IsExpanded());
}

TEST_F(Widgets, ASlicedImageKeepsItsBorderAndStretchesTheMiddle) {
  Image& img = Box("Panel", {200, 200}, {100, 50});
  Sprite s = Sprite::Of(std::make_shared<Texture>(30, 30));
  s.borderLeft = s.borderRight = s.borderBottom = s.borderTop = 10;
  img.SetSprite(s);
  img.SetType(ImageType::Sliced);
  QuadWriter q;
  // The 10 wide borders split 100 x 50 into columns of 10, 80 and 10 and rows of 10, 30 and 10:
  // nine quads of four corners.
  img.Populate(q, {0, 0, 100, 50});
  ASSERT_EQ(q.positions.size(), 9u * 4);
  // Corners 0 and 2 of a quad are its lowest and highest, enough for a rectangle. The writer is
  // captured by reference, so the same helper reads the second fill.
  auto quad = [&](int k) {
    Vec3 lo = q.positions[static_cast<std::size_t>(k) * 4], hi = q.positions[static_cast<std::size_t>(k) * 4 + 2];
    Vec2 uvLo = q.uvs[static_cast<std::size_t>(k) * 4], uvHi = q.uvs[static_cast<std::size_t>(k) * 4 + 2];
    return std::make_pair(Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, Rect{uvLo.x, uvLo.y, uvHi.x - uvLo.x, uvHi.y - uvLo.y});
  };
  Testing::ExpectRect(quad(0).first, {0, 0, 10, 10}, "bottom left corner at the border's size");
  Testing::ExpectRect(quad(0).second, {0, 0, 1 / 3.0f, 1 / 3.0f}, "and the sprite's corner", 1e-5f);
  Testing::ExpectRect(quad(4).first, {10, 10, 80, 30}, "the middle stretched both ways");
  Testing::ExpectRect(quad(8).first, {90, 40, 10, 10}, "top right corner");
  // Emptied so that the count below covers the second fill alone.
  q.Clear();
  // The side borders want 20 of 12, so each shrinks to 10 * 12 / 20 = 6 and the middle column
  // vanishes, leaving two columns by three rows. The height of 40 has room, so the rows keep their
  // 10.
  img.Populate(q, {0, 0, 12, 40});  // narrower than both borders
  ASSERT_EQ(q.positions.size(), 6u * 4) << "no middle column left";
  Testing::ExpectRect(quad(0).first, {0, 0, 6, 10}, "corners shrink alike");
}

TEST_F(Widgets, ACanvasScalerSizesTheCanvasFromItsReferenceResolution) {
  struct Case {
    float w, h, match, scale;
  };
  CanvasScaler& scaler = canvas->GetObject().AddComponent<CanvasScaler>();
  scaler.SetReferenceResolution({1280, 720});
  // A 2560 x 720 screen is 2 times the reference in width and 1 in height. Match 0 takes the
  // width, 1 the height, and 0.5 their geometric mean, the root of 2 and not 1.5.
  const Case cases[] = {{1280, 720, 0.5f, 1}, {2560, 1440, 0.5f, 2}, {2560, 720, 0, 2},
                        {2560, 720, 1, 1},    {2560, 720, 0.5f, std::sqrt(2.0f)}, {640, 360, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    scaler.SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler.ScaleFor(c.w, c.h), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
  }
  // The fixture's 800 x 600 screen against a reference twice its size: half a pixel a unit.
  scaler.SetReferenceResolution({1600, 1200});
  Image& corner = Box("Corner", {0, 0}, {100, 100});
  RectTransform& r = corner.Rect();
  // Box left the position at zero, so moving anchors and pivot to the top right puts the element's
  // corner exactly on the canvas's.
  r.SetAnchors({1, 1}, {1, 1});
  r.SetPivot({1, 1});
  Testing::ExpectRect(canvas->GetRect(), {0, 0, 1600, 1200}, "the canvas in its own units");
  // 100 units at half a pixel each are 50 pixels, ending at 800 and 600. Raycasts take the same
  // screen pixels: 775 is inside, 740 is left of the edge.
  Testing::ExpectRect(r.ScreenRect(), {750, 550, 50, 50}, "on the screen");
  auto hits = events->RaycastAll({775, 575});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().object->Name(), "Corner");
  EXPECT_TRUE(events->RaycastAll({740, 575}).empty());
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
