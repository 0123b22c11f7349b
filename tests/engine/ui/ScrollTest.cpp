// Scroll views: dragging and the wheel move the content, edges spring back or hold,
// inertia carries a fling on, and a gesture the inner view cannot use goes to the
// enclosing one.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::UiScene;

// An outer view that scrolls sideways over three pages; on the first page an inner
// list that scrolls up and down.
struct Nested : UiScene {
  ScrollRect* outer = nullptr;
  ScrollRect* inner = nullptr;
  RectTransform* outerContent = nullptr;
  RectTransform* innerContent = nullptr;

  Nested() {
    RectTransform& ov = Add("Outer", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300});
    ov.GetObject().AddComponent<Image>();
    ov.GetObject().AddComponent<Mask>();
    outer = &ov.GetObject().AddComponent<ScrollRect>();
    outerContent = &Add("Pages", &ov.GetObject(), {0, 0}, {0, 1}, {0, 1}, {}, {1200, 0});
    outer->SetContent(outerContent);
    outer->SetVertical(false);

    RectTransform& iv = Add("Inner", &outerContent->GetObject(), {0, 0}, {0, 0}, {0, 0}, {50, 50}, {200, 200});
    iv.GetObject().AddComponent<Image>();
    iv.GetObject().AddComponent<Mask>();
    inner = &iv.GetObject().AddComponent<ScrollRect>();
    innerContent = &Add("Rows", &iv.GetObject(), {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 600});
    inner->SetContent(innerContent);
    inner->SetHorizontal(false);
    inner->SetForwardUnusedEvents(true);
    engine.Frame();
  }
  // A drag from the inner view's centre: a first step that decides the route, then
  // more steps; what each view moved.
  void Drag(Vec2 first, Vec2 rest) {
    Vec2 at{300 - 0, 300};  // the inner view's centre: (100+50+100, 100+50+100) on screen
    at = {250, 250};
    events->InjectMove(at);
    events->InjectDown(at);
    engine.Frame();
    Vec2 p = at + first;
    events->InjectMove(p);
    engine.Frame();
    for (int i = 0; i < 4; ++i) {
      p = p + rest * 0.25f;
      events->InjectMove(p);
      engine.Frame();
    }
    events->InjectUp(p);
    engine.Frame();
  }
};

TEST_F(Nested, AGestureTheInnerViewCannotUseGoesToTheEnclosingOne) {
  struct Case {
    const char* what;
    float innerStart;     // the inner list's normalized position before the drag
    bool forward;         // the inner list hands on what it cannot use
    Vec2 first, rest;     // the first step decides; the rest follows
    bool innerMoves, outerMoves;
  };
  const Case cases[] = {
      {"sideways: the outer pages turn, for the whole drag", 0.5f, true, {-30, 2}, {-20, 60}, false, true},
      {"up and down in the middle: the list scrolls", 0.5f, true, {2, 30}, {0, 40}, true, false},
      {"at the top, pulled down past it: handed on", 1, true, {0, -30}, {0, -40}, false, false},
      {"at the top, pushed up: the list scrolls", 1, true, {0, 30}, {0, 40}, true, false},
      {"at the bottom, pushed up past it: handed on", 0, true, {0, 30}, {0, 40}, false, false},
      {"exactly diagonal: stays with the list", 0.5f, true, {20, 20}, {0, 40}, true, false},
      {"forwarding off: sideways does nothing", 0.5f, false, {-30, 2}, {-20, 0}, false, false},
  };
  for (const Case& c : cases) {
    inner->SetForwardUnusedEvents(c.forward);
    outer->SetNormalizedPosition({0, 0});
    outer->StopMovement();
    engine.Frame();
    inner->SetNormalizedPosition(1, c.innerStart);
    inner->StopMovement();
    engine.Frame();
    Vec2 innerAt = innerContent->AnchoredPosition(), outerAt = outerContent->AnchoredPosition();
    Drag(c.first, c.rest);
    bool innerMoved = innerContent->AnchoredPosition().y != innerAt.y;
    bool outerMoved = outerContent->AnchoredPosition().x != outerAt.x;
    EXPECT_EQ(innerMoved, c.innerMoves) << c.what;
    EXPECT_EQ(outerMoved, c.outerMoves) << c.what;
    EXPECT_FALSE(inner->RoutedToParent()) << "the route ends with the drag: " << c.what;
    engine.RunFrames(60);
  }
}

TEST_F(Nested, TheWheelIsRoutedStepByStep) {
  inner->SetNormalizedPosition(1, 1);  // the list shows its top
  engine.Frame();
  float at = innerContent->AnchoredPosition().y;
  events->InjectScroll({250, 250}, {0, 10});  // pushes the content down, past the top
  engine.Frame();
  EXPECT_EQ(innerContent->AnchoredPosition().y, at) << "handed on";
  events->InjectScroll({250, 250}, {0, -10});
  engine.Frame();
  EXPECT_EQ(innerContent->AnchoredPosition().y, at + 10) << "the list scrolls";
}

TEST_F(Nested, AFlingCarriesOnAndSlowsAndAPulledEdgeSpringsBack) {
  inner->SetForwardUnusedEvents(false);
  inner->SetNormalizedPosition(1, 0.5f);
  engine.Frame();
  // A quick upward drag, released while still moving.
  events->InjectMove({250, 200});
  events->InjectDown({250, 200});
  engine.Frame();
  for (int i = 1; i <= 4; ++i) {
    events->InjectMove({250, 200.0f + 15 * static_cast<float>(i)});
    engine.Frame();
  }
  events->InjectUp({250, 260});
  engine.Frame();
  float released = innerContent->AnchoredPosition().y;
  float speed = inner->Velocity().y;
  EXPECT_GT(speed, 0);
  engine.Frame();
  EXPECT_GT(innerContent->AnchoredPosition().y, released) << "inertia carries it on";
  EXPECT_LT(inner->Velocity().y, speed) << "and slows";

  // Pulled far down past the top, then let go: back to the edge, and still.
  inner->StopMovement();
  inner->SetNormalizedPosition(1, 1);
  engine.Frame();
  float top = innerContent->AnchoredPosition().y;
  events->InjectMove({250, 200});
  events->InjectDown({250, 200});
  engine.Frame();
  for (int i = 1; i <= 5; ++i) {
    events->InjectMove({250, 200.0f - 30 * static_cast<float>(i)});
    engine.Frame();
  }
  float pulled = innerContent->AnchoredPosition().y;
  EXPECT_LT(pulled, top) << "elastic: the content follows past the edge";
  EXPECT_GT(pulled, top - 150) << "but less far than the pointer";
  events->InjectUp({250, 50});
  engine.RunFrames(20);  // two seconds at the fixture's step
  EXPECT_NEAR(innerContent->AnchoredPosition().y, top, 0.05f);
  EXPECT_EQ(inner->Velocity().y, 0);
  int layouts = canvas->LayoutCount();
  engine.RunFrames(3);
  EXPECT_EQ(canvas->LayoutCount(), layouts) << "a view at rest costs nothing";

  // Clamped: never past the edge.
  inner->SetMovement(MovementType::Clamped);
  events->InjectMove({250, 200});
  events->InjectDown({250, 200});
  engine.Frame();
  for (int i = 1; i <= 5; ++i) {
    events->InjectMove({250, 200.0f - 30 * static_cast<float>(i)});
    engine.Frame();
    EXPECT_NEAR(innerContent->AnchoredPosition().y, top, 1e-3f);
  }
  events->InjectUp({250, 50});
  engine.Frame();
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
