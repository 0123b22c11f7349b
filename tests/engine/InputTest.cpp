#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Gestures.h"
#include "engine/Input.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// A 0.1 s step, so frame n begins at unscaled time n * 0.1.
struct InputFixture : ::testing::Test {
  LogCapture capture;
  Engine engine{QuietConfig(capture, 0.1)};
  Input& input = engine.GetInput();
};

// ---- keys, buttons, axes, text ----

using InputState = InputFixture;

TEST_F(InputState, AxesFollowTheKeysHeld) {
  struct Case {
    std::vector<Key> held;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0},
      {{Key::RightArrow}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::D, Key::RightArrow}, 1, 0},
      {{Key::LeftArrow, Key::D}, 0, 0},
      {{Key::W}, 0, 1},
      {{Key::DownArrow, Key::A}, -1, -1},
      {{Key::UpArrow, Key::S}, 0, 0},
  };
  for (const Case& c : cases) {
    for (Key k : c.held) input.KeyChanged(k, true);
    engine.Frame();
    engine.Frame();  // still held on later frames
    EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal) << c.held.size();
    EXPECT_EQ(input.GetAxis("Vertical"), c.vertical) << c.held.size();
    for (Key k : c.held) input.KeyChanged(k, false);
    engine.Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0);
    EXPECT_EQ(input.GetAxis("Vertical"), 0);
  }

  // The wheel counts for the frame it turned in only; a tenth per notch.
  input.MouseWheel({0, 2});
  input.MouseWheel({0, 1});
  engine.Frame();
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), 0.3f);
  EXPECT_EQ(input.MouseScrollDelta(), (Vec2{0, 3}));
  engine.Frame();
  EXPECT_EQ(input.GetAxis("Mouse ScrollWheel"), 0);

  EXPECT_EQ(input.GetAxis("Jump"), 0);
  EXPECT_EQ(input.GetAxis("Jump"), 0);
  EXPECT_EQ(capture.warnings.size(), 1u) << "an unknown axis is logged once";
}

// While a text field is edited the keys it types with reach no other reader (the map's
// pan axes, shortcuts), but the interface still hands them to the field; Escape, Tab and
// the up and down arrows stay everybody's. The test lapses with its owner.
TEST_F(InputState, KeysATextFieldTakesReachNothingElseWhileItIsEdited) {
  bool editing = true;
  struct Owner : Tracked {};
  auto owner = std::make_unique<Owner>();
  input.SetTextFieldTest([&] { return editing; }, owner.get());
  for (Key k : {Key::W, Key::D, Key::Alpha5, Key::Space, Key::LeftArrow, Key::Backspace, Key::Escape, Key::UpArrow})
    input.KeyChanged(k, true);
  engine.Frame();
  for (Key k : {Key::W, Key::D, Key::Alpha5, Key::Space, Key::LeftArrow, Key::Backspace}) {
    EXPECT_FALSE(input.GetKey(k)) << static_cast<int>(k);
    EXPECT_FALSE(input.GetKeyDown(k)) << static_cast<int>(k);
    EXPECT_TRUE(input.GetKeyDownForFocused(k)) << static_cast<int>(k);
  }
  EXPECT_EQ(input.GetAxis("Horizontal"), 0);
  EXPECT_EQ(input.GetAxis("Vertical"), 1) << "the up arrow is not the field's";
  EXPECT_TRUE(input.GetKeyDown(Key::Escape));
  editing = false;
  EXPECT_TRUE(input.GetKey(Key::W));
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_EQ(input.GetAxis("Horizontal"), 0) << "D and the left arrow held";
  editing = true;
  owner.reset();
  EXPECT_FALSE(input.TextFieldEditing()) << "the test outlived its owner";
  EXPECT_TRUE(input.GetKey(Key::D));
}

TEST_F(InputState, PressesLastAtLeastOneFrameAndEdgesOneFrame) {
  input.KeyChanged(Key::Return, true);
  engine.Frame();
  EXPECT_TRUE(input.GetKey(Key::Return));
  EXPECT_TRUE(input.GetKeyDown(Key::Return));
  input.KeyChanged(Key::Return, true);  // the platform's key repeat
  engine.Frame();
  EXPECT_TRUE(input.GetKey(Key::Return));
  EXPECT_FALSE(input.GetKeyDown(Key::Return));
  input.KeyChanged(Key::Return, false);
  engine.Frame();
  EXPECT_FALSE(input.GetKey(Key::Return));
  EXPECT_TRUE(input.GetKeyUp(Key::Return));
  engine.Frame();
  EXPECT_FALSE(input.GetKeyUp(Key::Return));

  // Pressed and released between two frames: held in the first, released in the next,
  // and what came after the release (a second press) waits behind it.
  input.KeyChanged(Key::Space, true);
  input.KeyChanged(Key::Space, false);
  input.KeyChanged(Key::Space, true);
  input.MouseButtonChanged(MouseButton::Right, true);
  input.MouseButtonChanged(MouseButton::Right, false);
  engine.Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));
  EXPECT_TRUE(input.GetMouseButtonDown(MouseButton::Right));
  EXPECT_FALSE(input.GetMouseButtonUp(MouseButton::Right));
  engine.Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  EXPECT_FALSE(input.GetKey(Key::Space));
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Right));
  engine.Frame();
  EXPECT_TRUE(input.GetKeyDown(Key::Space));
  EXPECT_TRUE(input.GetKey(Key::Space));

  // Losing the focus lets go of everything held.
  input.MouseButtonChanged(MouseButton::Left, true);
  engine.Frame();
  input.ReleaseAll();
  engine.Frame();
  EXPECT_TRUE(input.GetKeyUp(Key::Space));
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
  engine.Frame();
  EXPECT_EQ(input.TouchCount(), 0u);
}

TEST_F(InputState, TextAndStateHoldStillThroughTheFrame) {
  // What a component reads in update is what the input phase made of the events, even
  // when more arrive meanwhile.
  struct Reader : Component {
    Input* in = nullptr;
    std::vector<std::string> seen;
    void OnUpdate() override {
      seen.push_back(in->InputString());
      in->TextEntered("late");
      seen.push_back(in->InputString());
    }
  };
  Reader& r = engine.CreateObject("reader").AddComponent<Reader>();
  r.in = &input;
  input.TextEntered("h");
  input.TextEntered("é");
  engine.Frame();
  EXPECT_EQ(r.seen, (std::vector<std::string>{"hé", "hé"}));
  engine.Frame();
  EXPECT_EQ(r.seen.back(), "late") << "delivered during a frame: counts from the next";
}

// ---- touches ----

using Touches = InputFixture;

TEST_F(Touches, TheLeftMouseButtonDrivesOneTouch) {
  input.MouseMoved({10, 20});
  input.MouseButtonChanged(MouseButton::Right, true);
  engine.Frame();
  EXPECT_EQ(input.TouchCount(), 0u) << "only the left button touches";
  input.MouseButtonChanged(MouseButton::Left, true);
  engine.Frame();
  ASSERT_EQ(input.TouchCount(), 1u);
  Touch t = input.Touches()[0];
  EXPECT_EQ(t.fingerId, kMouseFingerId);
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, (Vec2{10, 20}));
  EXPECT_DOUBLE_EQ(t.startTime, 0.2);

  input.MouseMoved({13, 20});
  input.MouseMoved({15, 26});
  engine.Frame();
  t = input.Touches()[0];
  EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_EQ(t.deltaPosition, (Vec2{5, 6}));
  engine.Frame();
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Stationary);
  EXPECT_EQ(input.Touches()[0].deltaPosition, (Vec2{}));

  // Released, then the pointer moves on: the touch ends where the button came up.
  input.MouseButtonChanged(MouseButton::Left, false);
  input.MouseMoved({40, 40});
  engine.Frame();
  t = input.Touches()[0];
  EXPECT_EQ(t.phase, TouchPhase::Ended);
  EXPECT_EQ(t.position, (Vec2{15, 26}));
  EXPECT_EQ(input.MousePosition(), (Vec2{40, 40}));
  engine.Frame();
  EXPECT_EQ(input.TouchCount(), 0u);

  // A click between two frames is a touch of one frame, then its end.
  input.MouseButtonChanged(MouseButton::Left, true);
  input.MouseButtonChanged(MouseButton::Left, false);
  engine.Frame();
  ASSERT_EQ(input.TouchCount(), 1u);
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
  engine.Frame();
  EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(input.Touches()[0].position, (Vec2{40, 40}));
}

TEST_F(Touches, FingersKeepTheirOrderAndIgnoreStrayEvents) {
  input.FingerDown(7, {1, 1});
  input.FingerDown(3, {5, 5});
  input.FingerUp(99, {0, 0});     // never went down
  input.FingerMoved(42, {0, 0});  // likewise
  input.FingerDown(kMouseFingerId, {9, 9});  // the mouse's id is not a finger's
  engine.Frame();
  ASSERT_EQ(input.TouchCount(), 2u);
  EXPECT_EQ(input.Touches()[0].fingerId, 7);
  EXPECT_EQ(input.Touches()[1].fingerId, 3);

  // Finger 7 lifts and touches again within one frame: the new touch waits for the old
  // one's end to have been seen.
  input.FingerUp(7, {2, 2});
  input.FingerDown(7, {30, 30});
  input.FingerMoved(3, {6, 5});
  engine.Frame();
  ASSERT_EQ(input.TouchCount(), 2u);
  EXPECT_EQ(input.FindTouch(7)->phase, TouchPhase::Ended);
  EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Moved);
  engine.Frame();
  ASSERT_EQ(input.TouchCount(), 2u);
  EXPECT_EQ(input.Touches()[0].fingerId, 3);
  EXPECT_EQ(input.FindTouch(7)->phase, TouchPhase::Began);
  EXPECT_EQ(input.FindTouch(7)->position, (Vec2{30, 30}));
}

// ---- gestures ----

struct Seen {
  std::uint64_t frame;
  Gesture g;
};

struct GestureFixture : InputFixture {
  std::vector<Seen> seen;
  Gestures& gestures = input.GetGestures();

  void SetUp() override {
    for (GestureKind k : {GestureKind::TouchStart, GestureKind::TouchDown, GestureKind::TouchUp,
                          GestureKind::Pinch, GestureKind::DoubleTap, GestureKind::LongTap})
      gestures.Subscribe(k, [this](const Gesture& g) { seen.push_back({engine.Time().frameCount, g}); });
  }
  std::vector<GestureKind> Kinds(std::uint64_t frame) const {
    std::vector<GestureKind> out;
    for (const Seen& s : seen)
      if (s.frame == frame) out.push_back(s.g.kind);
    return out;
  }
  int Count(GestureKind k) const {
    int n = 0;
    for (const Seen& s : seen) n += s.g.kind == k;
    return n;
  }
  const Gesture* Last(GestureKind k) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->g.kind == k) return &it->g;
    return nullptr;
  }
  // A tap by the mouse at p: pressed before one frame, released before the next.
  void Tap(Vec2 p) {
    input.MouseMoved(p);
    input.MouseButtonChanged(MouseButton::Left, true);
    engine.Frame();
    input.MouseButtonChanged(MouseButton::Left, false);
    engine.Frame();
  }
};

using GestureEvents = GestureFixture;
using K = GestureKind;

TEST_F(GestureEvents, ATouchStartsIsHeldAndEndsBeforeTheFrameUpdates) {
  struct Watcher : Component {
    std::vector<Seen>* seen = nullptr;
    std::vector<std::size_t> atUpdate;
    void OnUpdate() override { atUpdate.push_back(seen->size()); }
  };
  Watcher& w = engine.CreateObject("watcher").AddComponent<Watcher>();
  w.seen = &seen;

  input.FingerDown(1, {100, 100});
  engine.Frame();  // 1
  input.FingerMoved(1, {104, 101});
  engine.Frame();  // 2
  engine.Frame();  // 3
  input.FingerUp(1, {104, 99});
  engine.Frame();  // 4
  engine.Frame();  // 5
  EXPECT_EQ(Kinds(1), (std::vector<K>{K::TouchStart}));
  EXPECT_EQ(Kinds(2), (std::vector<K>{K::TouchDown}));
  EXPECT_EQ(Kinds(3), (std::vector<K>{K::TouchDown}));
  EXPECT_EQ(Kinds(4), (std::vector<K>{K::TouchUp}));
  EXPECT_TRUE(Kinds(5).empty());
  EXPECT_EQ(w.atUpdate, (std::vector<std::size_t>{1, 2, 3, 4, 4})) << "gestures come first";

  EXPECT_EQ(seen[1].g.deltaPosition, (Vec2{4, 1}));
  EXPECT_EQ(seen[1].g.position, (Vec2{104, 101}));
  EXPECT_EQ(seen[2].g.deltaPosition, (Vec2{}));
  EXPECT_EQ(seen[3].g.deltaPosition, (Vec2{0, -2}));
  EXPECT_EQ(seen[3].g.startPosition, (Vec2{100, 100}));
  for (const Seen& s : seen) EXPECT_EQ(s.g.fingerCount, 1);
}

TEST_F(GestureEvents, OverTheInterfaceIsTestedWhereEachEventIsAndWhereTheTouchBegan) {
  // Nothing is over the interface until the toolkit says what is: a bar along the bottom.
  input.FingerDown(1, {50, 10});
  engine.Frame();
  input.FingerUp(1, {50, 10});
  engine.Frame();
  EXPECT_FALSE(seen[0].g.overUi);
  EXPECT_FALSE(seen[0].g.startedOverUi);
  input.SetOverUiTest([](Vec2 p) { return p.y < 40; });
  seen.clear();

  // A drag from the bar onto the map.
  input.FingerDown(1, {50, 10});
  engine.Frame();
  input.FingerMoved(1, {50, 200});
  engine.Frame();
  input.FingerUp(1, {50, 200});
  engine.Frame();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].g.overUi);
  for (const Seen& s : seen) EXPECT_TRUE(s.g.startedOverUi);
  EXPECT_FALSE(seen[1].g.overUi);
  EXPECT_FALSE(seen[2].g.overUi);

  // The next touch starts clean.
  input.FingerDown(1, {50, 200});
  engine.Frame();
  EXPECT_FALSE(seen.back().g.startedOverUi);
  EXPECT_FALSE(seen.back().g.overUi);
}

TEST_F(GestureEvents, DoubleTapsAreTwoQuickTapsCloseTogether) {
  // Frames are 0.1 s; a tap is pressed before one frame and released before the next.
  struct Case {
    const char* what;
    int framesBetween;  // idle frames between the first tap's end and the second's start
    Vec2 second;
    int moveInSecond;   // pixels the second tap's finger moves while down
    bool doubleTap;
  } cases[] = {
      {"at once, same place", 0, {100, 100}, 0, true},
      {"0.3 s apart", 2, {100, 100}, 0, true},
      {"0.4 s apart", 3, {100, 100}, 0, false},
      {"40 pixels away", 0, {100, 140}, 0, true},
      {"41 pixels away", 0, {141, 100}, 0, false},
      {"the second one moved too far to be a tap", 0, {100, 100}, 11, false},
  };
  for (const Case& c : cases) {
    seen.clear();
    Tap({100, 100});
    for (int i = 0; i < c.framesBetween; ++i) engine.Frame();
    input.MouseMoved(c.second);
    input.MouseButtonChanged(MouseButton::Left, true);
    engine.Frame();
    if (c.moveInSecond) {
      input.MouseMoved(c.second + Vec2{static_cast<float>(c.moveInSecond), 0});
      engine.Frame();
    }
    input.MouseButtonChanged(MouseButton::Left, false);
    engine.Frame();
    EXPECT_EQ(Count(K::DoubleTap), c.doubleTap ? 1 : 0) << c.what;
    if (c.doubleTap) {
      EXPECT_EQ(seen.back().g.kind, K::DoubleTap) << "right after the touch up: " << c.what;
      EXPECT_EQ(seen[seen.size() - 2].g.kind, K::TouchUp) << c.what;
    }
    for (int i = 0; i < 10; ++i) engine.Frame();  // forget the last tap
  }

  // Three quick taps are one double tap; the third waits for a fourth.
  seen.clear();
  Tap({100, 100});
  Tap({100, 100});
  Tap({100, 100});
  EXPECT_EQ(Count(K::DoubleTap), 1);
  Tap({100, 100});
  EXPECT_EQ(Count(K::DoubleTap), 2);
}

TEST_F(GestureEvents, ALongTapComesOnceAfterASecondHeldStill) {
  input.FingerDown(1, {100, 100});
  engine.Frame();  // began at 0.1 s
  for (int i = 0; i < 9; ++i) engine.Frame();
  EXPECT_EQ(Count(K::LongTap), 0) << "0.9 s held";
  input.FingerMoved(1, {106, 108});  // 10 pixels: still a tap's slack
  engine.Frame();
  EXPECT_EQ(Count(K::LongTap), 1) << "1.0 s held";
  EXPECT_EQ(Last(K::LongTap)->position, (Vec2{106, 108}));
  for (int i = 0; i < 5; ++i) engine.Frame();
  EXPECT_EQ(Count(K::LongTap), 1);
  input.FingerUp(1, {106, 108});
  engine.Frame();
  Tap({106, 108});
  EXPECT_EQ(Count(K::DoubleTap), 0) << "a long tap is no tap";

  // Moving further than the slack, or a second finger, means no long tap.
  for (int variant = 0; variant < 2; ++variant) {
    seen.clear();
    input.FingerDown(1, {100, 100});
    engine.Frame();
    if (variant == 0) input.FingerMoved(1, {111, 100});
    else input.FingerDown(2, {300, 300});
    engine.Frame();
    if (variant == 0) input.FingerMoved(1, {100, 100});
    else input.FingerUp(2, {300, 300});
    for (int i = 0; i < 15; ++i) engine.Frame();
    EXPECT_EQ(Count(K::LongTap), 0) << variant;
    input.FingerUp(1, {100, 100});
    engine.Frame();
  }
}

TEST_F(GestureEvents, PinchesMeasureTheFirstTwoFingers) {
  input.FingerDown(1, {100, 100});
  engine.Frame();
  input.FingerDown(2, {100, 200});
  engine.Frame();
  EXPECT_EQ(Count(K::Pinch), 0) << "no distance to compare with yet";
  input.FingerMoved(2, {100, 230});
  engine.Frame();
  ASSERT_EQ(Count(K::Pinch), 1);
  EXPECT_FLOAT_EQ(Last(K::Pinch)->pinchDelta, 30);
  EXPECT_EQ(Last(K::Pinch)->fingerCount, 2);
  EXPECT_EQ(Last(K::Pinch)->position, (Vec2{100, 100})) << "the first finger leads";
  engine.Frame();
  EXPECT_EQ(Count(K::Pinch), 1) << "nothing moved";
  input.FingerMoved(1, {100, 150});
  input.FingerMoved(2, {100, 200});
  engine.Frame();
  EXPECT_FLOAT_EQ(Last(K::Pinch)->pinchDelta, -80);

  // The lead lifts: the other finger leads, without a jump in the movement.
  input.FingerUp(1, {100, 150});
  engine.Frame();
  EXPECT_EQ(seen.back().g.kind, K::TouchDown);
  EXPECT_EQ(seen.back().g.fingerCount, 2) << "the lifting finger still counts in its last frame";
  input.FingerMoved(2, {100, 260});
  engine.Frame();
  EXPECT_EQ(seen.back().g.position, (Vec2{100, 260}));
  EXPECT_EQ(seen.back().g.deltaPosition, (Vec2{0, 60}));
  EXPECT_EQ(seen.back().g.fingerCount, 1);
  input.FingerUp(2, {100, 260});
  engine.Frame();
  EXPECT_EQ(seen.back().g.kind, K::TouchUp);
  EXPECT_EQ(Count(K::TouchStart), 1) << "one gesture from the first finger down to the last up";
  EXPECT_EQ(Count(K::TouchUp), 1);
  EXPECT_EQ(Count(K::DoubleTap) + Count(K::LongTap), 0);
}

TEST_F(GestureEvents, SubscriptionsEndWithTheirOwnerOrWhenRemovedEvenMidDelivery) {
  struct Plain : Component {};
  int owned = 0, second = 0, third = 0;
  Component& owner = engine.CreateObject("owner").AddComponent<Plain>();
  gestures.Subscribe(K::TouchStart, [&](const Gesture&) { ++owned; }, &owner);
  Gestures::SubscriptionId secondId = 0;
  gestures.Subscribe(K::TouchStart, [&](const Gesture&) {
    gestures.Unsubscribe(secondId);
    throw std::runtime_error("boom");
  });
  secondId = gestures.Subscribe(K::TouchStart, [&](const Gesture&) { ++second; });
  gestures.Subscribe(K::TouchStart, [&](const Gesture&) { ++third; });
  EXPECT_EQ(gestures.SubscriptionCount(), 10u);

  Tap({1, 1});
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(second, 0) << "removed by an earlier handler of the same event";
  ASSERT_EQ(capture.errors.size(), 1u);
  EXPECT_NE(capture.errors[0].find("boom"), std::string::npos);
  EXPECT_EQ(third, 1) << "the failing handler did not stop the others";

  engine.Destroy(&owner.GetObject());
  engine.Frame();
  for (int i = 0; i < 5; ++i) engine.Frame();
  Tap({1, 1});
  EXPECT_EQ(owned, 1);
  EXPECT_EQ(third, 2);
  EXPECT_EQ(gestures.SubscriptionCount(), 8u);
}

}  // namespace
}  // namespace Kelvarin::Engine
