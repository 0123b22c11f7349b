// The event system fed by the engine's input state, the way a window delivers it, with
// no injection in between.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Gestures.h"
#include "engine/Input.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;
using EngineKey = Kelvarin::Engine::Key;

// Feeds the engine's Input object directly and runs whole frames, so each test covers the path
// from raw mouse, finger and key reports to the handlers of interface objects. `engine` belongs to
// the base and so exists before this reference is bound.
struct FromInputState : UiScene {
  Kelvarin::Engine::Input& input = engine.GetInput();

  // One entry per frame: what the backend delivered before that frame's input phase.
  void Run(const std::vector<std::function<void(Kelvarin::Engine::Input&)>>& polls) {
    // Each poll's reports are followed by exactly one frame, so the split into polls decides what
    // the engine sees as happening together.
    for (const auto& poll : polls) {
      poll(input);
      engine.Frame();
    }
    // Room for whatever the input state held back to the next frames.
    for (int i = 0; i < 3; ++i) engine.Frame();
  }

  // The listener keeps a reference to the counter, so the counter must outlive every click the
  // button can still get.
  Button& MakeButton(const std::string& name, Vec2 centre, int& clicks) {
    Image& image = Box(name, centre, {120, 40});
    Button& button = image.GetObject().AddComponent<Button>();
    button.onClick.AddListener([&clicks] { ++clicks; });
    return button;
  }
};

using Poll = std::function<void(Kelvarin::Engine::Input&)>;

Poll Move(Vec2 p) {
  return [p](Kelvarin::Engine::Input& in) { in.MouseMoved(p); };
}
// As the window sends a button: the position it happened at, then the button.
Poll ButtonAt(Vec2 p, MouseButton b, bool down) {
  return [=](Kelvarin::Engine::Input& in) {
    in.MouseMoved(p);
    in.MouseButtonChanged(b, down);
  };
}
// Puts two reports in front of the same frame, a before b, which two list entries in Run would
// spread over two.
Poll Both(Poll a, Poll b) {
  return [=](Kelvarin::Engine::Input& in) {
    a(in);
    b(in);
  };
}

TEST_F(FromInputState, PointerInputReachesAButtonsClickOnce) {
  int clicks = 0;
  MakeButton("ok", {400, 300}, clicks);
  const Vec2 on{400, 300}, off{700, 500};
  struct Case {
    const char* what;
    std::vector<Poll> polls;
    int clicks;
  };
  const Case cases[] = {
      {"a click, one event a frame", {Move(on), ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false)}, 1},
      // Both in one poll: the input state holds the release for the next frame.
      {"a quick click between two frames",
       {Both(ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false))}, 1},
      {"a click from where the mouse never was before", {ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false)}, 1},
      {"released off the button", {ButtonAt(on, MouseButton::Left, true), Move(off), ButtonAt(off, MouseButton::Left, false)}, 0},
      {"the right button", {ButtonAt(on, MouseButton::Right, true), ButtonAt(on, MouseButton::Right, false)}, 0},
      // Another button's release must not end the left press.
      {"the right button pressed and released while the left is held",
       {ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Right, true), ButtonAt(on, MouseButton::Right, false),
        ButtonAt(on, MouseButton::Left, false)},
       1},
      {"the right button released over it while the left is held, the left off it",
       {ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Right, true), ButtonAt(on, MouseButton::Right, false),
        Move(off), ButtonAt(off, MouseButton::Left, false)},
       0},
      {"a finger's tap",
       {[on](Kelvarin::Engine::Input& in) {
         in.FingerDown(7, on);
         in.FingerUp(7, on);
       }},
       1},
      {"a finger that slides off before lifting",
       {[on](Kelvarin::Engine::Input& in) { in.FingerDown(7, on); },
        [off](Kelvarin::Engine::Input& in) { in.FingerMoved(7, off); },
        [off](Kelvarin::Engine::Input& in) { in.FingerUp(7, off); }},
       0},
  };
  for (const Case& c : cases) {
    clicks = 0;
    Run(c.polls);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    // Park the mouse away so that the next case starts with it off the button.
    Run({Move(off)});
  }
}

TEST_F(FromInputState, EachFingerIsAPointerOfItsOwnUntilItLifts) {
  int leftClicks = 0, rightClicks = 0;
  MakeButton("left", {200, 300}, leftClicks);
  MakeButton("right", {600, 300}, rightClicks);
  // The window's finger ids are arbitrary numbers; the event system deals out its own from 1
  // upwards, 41 becoming 1 and 42 becoming 2, with 0 kept for the mouse.
  input.FingerDown(41, {200, 300});
  input.FingerDown(42, {600, 300});
  engine.Frame();
  EXPECT_TRUE(events->IsPointerOverUI(1));
  EXPECT_TRUE(events->IsPointerOverUI(2));
  EXPECT_FALSE(events->IsPointerOverUI(0)) << "the mouse did not move";
  input.FingerUp(41, {200, 300});
  input.FingerUp(42, {600, 300});
  engine.Frame();
  EXPECT_EQ(leftClicks, 1);
  EXPECT_EQ(rightClicks, 1);
  // Lifted fingers hover nowhere and their ids are free again.
  EXPECT_EQ(events->Pointer(1), nullptr);
  EXPECT_EQ(events->Pointer(2), nullptr);
  EXPECT_FALSE(events->IsPointerOverUI(1));
  // The new finger 43 takes pointer id 1 again, not 3.
  input.FingerDown(43, {600, 300});
  engine.Frame();
  EXPECT_NE(events->Pointer(1), nullptr);
  EXPECT_TRUE(events->IsPointerOverUI(1));

  // Lifted while the event system looked away: let go of, unclicked, no longer pressed.
  Image& right = *events->RaycastAll({600, 300}).front().object->GetComponent<Image>();
  // The checks below only mean something if the button is really held by finger 43 at this point.
  ASSERT_EQ(right.Tint(), right.GetObject().GetComponent<Button>()->colors.pressed);
  // The lift is reported while the event system is disabled, so on its return it has to find out
  // from the input state that finger 43 is gone.
  events->SetEnabled(false);
  input.FingerUp(43, {600, 300});
  engine.Frame();
  events->SetEnabled(true);
  engine.Frame();
  // Still the one click of finger 42: a press whose end went unseen is dropped, not finished as a
  // click.
  EXPECT_EQ(rightClicks, 1);
  EXPECT_EQ(events->Pointer(1), nullptr);
  // The mouse coming over it finds it released.
  Run({Move({600, 300})});
  EXPECT_EQ(right.Tint(), right.GetObject().GetComponent<Button>()->colors.highlighted);
}

TEST_F(FromInputState, KeysAndTypedTextGoToTheFocusedObject) {
  int clicks = 0;
  Button& button = MakeButton("ok", {400, 300}, clicks);
  // The click also selects the button, and the selection is what directs the keys and text that
  // follow.
  Run({ButtonAt({400, 300}, MouseButton::Left, true), ButtonAt({400, 300}, MouseButton::Left, false)});
  ASSERT_EQ(events->Selected(), &button.GetObject());
  ASSERT_EQ(clicks, 1);
  Run({[](Kelvarin::Engine::Input& in) { in.KeyChanged(EngineKey::Return, true); },
       [](Kelvarin::Engine::Input& in) { in.KeyChanged(EngineKey::Return, false); },
       [](Kelvarin::Engine::Input& in) { in.KeyChanged(EngineKey::KeypadEnter, true); }});
  // One mouse click plus two key presses. The release of Return adds nothing, and the keypad key,
  // left down through Run's spare frames, submits only once.
  EXPECT_EQ(clicks, 3) << "submitted by either enter key, once a press";

  struct Typing : Kelvarin::Engine::Component, TextInputHandler {
    std::string typed;
    void OnTextInput(KeyEventData& e) override { typed += e.text; }
  };
  Typing& field = button.GetObject().AddComponent<Typing>();
  Run({[](Kelvarin::Engine::Input& in) { in.TextEntered("ab"); },
       [](Kelvarin::Engine::Input& in) { in.TextEntered("ç"); }});
  EXPECT_EQ(field.typed, "abç");
}

TEST_F(FromInputState, GesturesKnowWhetherATouchBeganOverTheInterface) {
  Box("panel", {100, 100}, {100, 100});
  // Labels over map cells, on a world canvas that takes no pointers, in the camera's view.
  engine.CreateObject("camera").AddComponent<Camera>();
  Object& labels = engine.CreateObject("labels");
  Canvas& world = labels.AddComponent<Canvas>();
  world.SetRenderMode(RenderMode::WorldSpace);
  // The labels' canvas differs from the city's in this switch: a press on a label counts as one on
  // the map, a press on the city's button does not.
  world.SetReceivesPointer(false);
  labels.GetTransform().SetPosition({0, 0, 10});
  labels.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RequireRect(labels).SetSizeDelta({200, 200});
  engine.CreateObject("label", &labels).AddComponent<Image>();
  // A city's button on the map does count.
  Object& buttons = engine.CreateObject("buttons");
  buttons.AddComponent<Canvas>().SetRenderMode(RenderMode::WorldSpace);
  // Three units to the side keeps the button clear of the labels, which project to the middle of
  // the screen.
  buttons.GetTransform().SetPosition({3, 0, 10});
  buttons.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
  RequireRect(buttons).SetSizeDelta({100, 100});
  engine.CreateObject("city", &buttons).AddComponent<Image>();
  Vec3 city = engine.GetGraphics().MainCamera()->WorldToScreenPoint({3, 0, 10});

  std::vector<Gesture> seen;
  for (GestureKind k : {GestureKind::TouchStart, GestureKind::TouchDown, GestureKind::TouchUp})
    input.GetGestures().Subscribe(k, [&seen](const Gesture& g) { seen.push_back(g); });

  const Vec2 empty{700, 500};
  struct Case {
    const char* what;
    Vec2 start;
    bool over;
  };
  const Case cases[] = {
      {"a panel", {100, 100}, true},
      {"an empty screen", {600, 150}, false},
      {"a label over the map", {400, 300}, false},
      {"a button on the map", {city.x, city.y}, true},
  };
  for (bool finger : {false, true})
    for (const Case& c : cases) {
      std::string what = std::string(c.what) + (finger ? ", a finger" : ", the mouse");
      seen.clear();
      // A drag from the start onto the empty screen.
      if (finger)
        Run({[&](Kelvarin::Engine::Input& in) { in.FingerDown(5, c.start); },
             [&](Kelvarin::Engine::Input& in) { in.FingerMoved(5, empty); },
             [&](Kelvarin::Engine::Input& in) { in.FingerUp(5, empty); }});
      else
        Run({ButtonAt(c.start, MouseButton::Left, true), Move(empty), ButtonAt(empty, MouseButton::Left, false)});
      // Press, move and release give three gestures at least; stopping here also keeps front and
      // back from being called on an empty list.
      ASSERT_GE(seen.size(), 3u) << what;
      EXPECT_EQ(seen.front().kind, GestureKind::TouchStart) << what;
      // overUi goes with where the pointer is now, startedOverUi with where the touch began.
      // Dragging from the panel to the empty screen gives overUi true at first and false at the
      // end, while startedOverUi stays true throughout.
      EXPECT_EQ(seen.front().overUi, c.over) << what;
      EXPECT_FALSE(seen.back().overUi) << what;
      for (const Gesture& g : seen) EXPECT_EQ(g.startedOverUi, c.over) << what;
    }
}

TEST_F(FromInputState, TheOverInterfaceTestLivesAndGoesWithTheEventSystem) {
  int clicks = 0;
  MakeButton("ok", {400, 300}, clicks);
  const Vec2 on{400, 300};
  EXPECT_TRUE(input.IsOverUi(on));
  EXPECT_FALSE(input.IsOverUi({10, 10}));

  // Disabling withdraws the test at once, with no frame in between, and enabling puts it back in
  // the same way.
  events->SetEnabled(false);
  EXPECT_FALSE(input.HasOverUiTest());
  Run({ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false)});
  EXPECT_EQ(clicks, 0) << "a disabled event system reads no input";
  events->SetEnabled(true);
  EXPECT_TRUE(input.IsOverUi(on));

  // A second event system takes over; the first going does not take its test away, and
  // a click is handled by one of them only.
  EventSystem& second = engine.CreateObject("second").AddComponent<EventSystem>();
  EXPECT_EQ(input.OverUiTestOwner(), &second);
  Run({ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false)});
  // The count was still 0 after the click made while disabled, so 1 here means that two enabled
  // event systems did not each click the button.
  EXPECT_EQ(clicks, 1);
  // `events` points into this object, so nothing may use it from here on.
  events->GetObject().Destroy();
  engine.Frame();
  EXPECT_EQ(input.OverUiTestOwner(), &second);
  EXPECT_TRUE(input.IsOverUi(on));

  second.GetObject().Destroy();
  engine.Frame();
  EXPECT_FALSE(input.HasOverUiTest());
  EXPECT_FALSE(input.IsOverUi(on));
  std::vector<Gesture> starts;
  input.GetGestures().Subscribe(GestureKind::TouchStart, [&starts](const Gesture& g) { starts.push_back(g); });
  Run({ButtonAt(on, MouseButton::Left, true), ButtonAt(on, MouseButton::Left, false)});
  ASSERT_EQ(starts.size(), 1u);
  // Gestures still arrive without an event system, but the press on the button counts as begun off
  // the interface.
  EXPECT_FALSE(starts[0].startedOverUi);
}

TEST(OverUiTestOwnership, ATestLapsesWithItsOwnerAndOnlyItsOwnerClearsIt) {
  Kelvarin::Engine::Testing::LogCapture capture;
  Kelvarin::Engine::Input input(capture.log);
  // The first owner sits behind a pointer so that it can be destroyed in mid-test; Input is not
  // told and has to notice.
  struct Owner : Tracked {};
  auto first = std::make_unique<Owner>();
  Owner second;
  // This test says yes to every point, so a false answer can only mean that Input no longer uses
  // it.
  input.SetOverUiTest([](Vec2) { return true; }, first.get());
  // Not the owner, so the call leaves the installed test alone. Without that rule an old event
  // system going away would remove its successor's test.
  input.ClearOverUiTest(&second);
  EXPECT_TRUE(input.IsOverUi({}));
  first.reset();
  EXPECT_FALSE(input.HasOverUiTest()) << "its owner is gone";
  EXPECT_FALSE(input.IsOverUi({}));
  input.SetOverUiTest([](Vec2) { return true; });
  input.ClearOverUiTest(&second);
  EXPECT_TRUE(input.IsOverUi({})) << "a test without an owner stays until replaced";
  // A null owner does not mean there is no test; HasOverUiTest answers that.
  EXPECT_EQ(input.OverUiTestOwner(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
