// An element's local rotation and scale, once told to its canvas, turn and scale it about
// its pivot where it is drawn and where pointers hit it, its children with it; the
// layout never sees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Turn.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

using Testing::ExpectRect;
using Testing::UiScene;

struct Turns : UiScene {
  Turns() { engine.GetGraphics().SetRecording(true); }

  // The drawn corners of every quad of the last build, in canvas units, in batch order.
  std::vector<std::array<Vec2, 4>> DrawnQuads() const {
    std::vector<std::array<Vec2, 4>> out;
    for (const CanvasBatch& b : canvas->LastDraw().batches) {
      const std::vector<Vec3>& v = b.mesh->Vertices();
      for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({Vec2{v[i].x, v[i].y}, Vec2{v[i + 1].x, v[i + 1].y}, Vec2{v[i + 2].x, v[i + 2].y},
                       Vec2{v[i + 3].x, v[i + 3].y}});
    }
    return out;
  }
};

void ExpectCorners(const std::array<Vec2, 4>& got, const std::array<Vec2, 4>& want, const std::string& what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 0.01f) << what << ", corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 0.01f) << what << ", corner " << i;
  }
}

Quat AboutZ(float degrees) { return Quat::AxisAngle({0, 0, 1}, degrees); }

// The element is 100 × 40 with its lower left corner at (200, 100); corners go bottom
// left, top left, top right, bottom right.
TEST_F(Turns, ARotatedOrScaledImageIsDrawnTurnedAboutItsPivotAndItsChildrenWithIt) {
  struct Case {
    const char* what;
    Vec2 pivot;
    Quat rotation;
    Vec3 scale;
    std::array<Vec2, 4> corners;
  };
  const Case cases[] = {
      {"untouched", {0.5f, 0.5f}, Quat::Identity(), {1, 1, 1}, {{{200, 100}, {200, 140}, {300, 140}, {300, 100}}}},
      {"twice as big about the centre", {0.5f, 0.5f}, Quat::Identity(), {2, 2, 1},
       {{{150, 80}, {150, 160}, {350, 160}, {350, 80}}}},
      {"half as wide about the left edge", {0, 0.5f}, Quat::Identity(), {0.5f, 1, 1},
       {{{200, 100}, {200, 140}, {250, 140}, {250, 100}}}},
      {"a quarter turn about the centre", {0.5f, 0.5f}, AboutZ(90), {1, 1, 1},
       {{{270, 70}, {230, 70}, {230, 170}, {270, 170}}}},
      {"a quarter turn about the lower left corner", {0, 0}, AboutZ(90), {1, 1, 1},
       {{{200, 100}, {160, 100}, {160, 200}, {200, 200}}}},
      {"a half turn, twice as big, about the centre", {0.5f, 0.5f}, AboutZ(180), {2, 2, 1},
       {{{350, 160}, {350, 80}, {150, 80}, {150, 160}}}},
  };
  for (const Case& c : cases) {
    RectTransform& r = Add("Image", nullptr, {0, 0}, {0, 0}, c.pivot,
                           {200 + c.pivot.x * 100, 100 + c.pivot.y * 40}, {100, 40});
    r.GetObject().AddComponent<Image>();
    r.GetTransform().SetLocalRotation(c.rotation);
    r.GetTransform().SetLocalScale(c.scale);
    TurnChanged(r);
    engine.Frame();
    std::vector<std::array<Vec2, 4>> quads = DrawnQuads();
    ASSERT_EQ(quads.size(), 1u) << c.what;
    ExpectCorners(quads[0], c.corners, c.what);
    ExpectRect(r.GetRect(), {200, 100, 100, 40}, std::string(c.what) + ": the layout's rectangle stays");
    std::array<Vec3, 4> world = r.GetWorldCorners();
    ExpectCorners({Vec2{world[0].x, world[0].y}, Vec2{world[1].x, world[1].y}, Vec2{world[2].x, world[2].y},
                   Vec2{world[3].x, world[3].y}},
                  c.corners, std::string(c.what) + ": the world corners");
    r.GetObject().Destroy();
    engine.Frame();
  }

  // A child turns and scales with its parent, about the parent's pivot, on top of its own.
  RectTransform& parent = Add("Parent", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 300}, {200, 200});
  parent.GetObject().AddComponent<Image>();
  RectTransform& child = Add("Child", &parent.GetObject(), {1, 1}, {1, 1}, {1, 1}, {}, {20, 10});
  child.GetObject().AddComponent<Image>();
  parent.GetTransform().SetLocalEulerAngles({0, 0, 90});
  child.GetTransform().SetLocalScale({2, 2, 1});
  TurnChanged(parent);
  TurnChanged(child);
  engine.Frame();
  std::vector<std::array<Vec2, 4>> quads = DrawnQuads();
  ASSERT_EQ(quads.size(), 2u);
  // Unturned the child spans (480..500, 390..400) and doubles about (500, 400) to
  // (460..500, 380..400); the parent's quarter turn about (400, 300) takes that to
  // x 300..320, y 360..400.
  ExpectCorners(quads[1], {{{320, 360}, {300, 360}, {300, 400}, {320, 400}}}, "the child");
}

TEST_F(Turns, PointersHitWhatIsDrawnAndAButtonTurnedOnItsSideClicksThere) {
  // A long bar across the screen's middle, stood on its end.
  RectTransform& bar = Add("Bar", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {400, 300}, {300, 20});
  bar.GetObject().AddComponent<Image>();
  Button& button = bar.GetObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  auto click = [&](Vec2 p) {
    events->InjectDown(p);
    events->InjectUp(p);
    events->Process();
  };
  auto hit = [&](Vec2 p) { return !events->RaycastAll(p).empty(); };
  ASSERT_TRUE(hit({530, 300}));
  ASSERT_FALSE(hit({400, 430}));

  bar.GetTransform().SetLocalRotation(AboutZ(90));
  TurnChanged(bar);
  EXPECT_FALSE(hit({530, 300})) << "where the bar lay before it turned, before any frame ran";
  EXPECT_TRUE(hit({400, 430})) << "where it stands now";
  EXPECT_TRUE(hit({405, 170}));
  EXPECT_FALSE(hit({415, 300})) << "beside it";
  click({530, 300});
  EXPECT_EQ(clicks, 0);
  click({400, 430});
  EXPECT_EQ(clicks, 1);
  Vec2 local;
  ASSERT_TRUE(bar.ScreenPointToLocalPoint({400, 430}, nullptr, local));
  EXPECT_NEAR(local.x, 130, 0.01f) << "the point along the bar's own length";
  EXPECT_NEAR(local.y, 0, 0.01f);
  EXPECT_TRUE(bar.ContainsScreenPoint({400, 430}));
  EXPECT_FALSE(bar.ContainsScreenPoint({530, 300}));

  // A half-size parent shrinks the hit area with it; a flattened one takes no pointer.
  Object& holder = engine.CreateObject("Holder", &canvas->GetObject());
  RectTransform& holderRect = RequireRect(holder);
  holderRect.Stretch();
  auto scaleHolder = [&](Vec3 s) {
    holder.GetTransform().SetLocalScale(s);
    TurnChanged(holderRect);
  };
  bar.GetObject().SetParent(&holder);
  scaleHolder({0.5f, 0.5f, 1});  // about the screen's middle
  EXPECT_TRUE(hit({400, 360}));
  EXPECT_FALSE(hit({400, 430}));
  scaleHolder({0, 1, 1});
  EXPECT_FALSE(hit({400, 300}));
  scaleHolder({1, 1, 1});
  bar.GetTransform().SetLocalRotation(Quat::Identity());
  TurnChanged(bar);
  EXPECT_TRUE(hit({530, 300})) << "turned back";

  // A turned mask clips its children to the upright box around it.
  Object& viewport = engine.CreateObject("Viewport", &canvas->GetObject());
  RectTransform& vr = RequireRect(viewport);
  vr.SetAnchors({0, 0}, {0, 0});
  vr.SetAnchoredPosition({100, 100});
  vr.SetSizeDelta({100, 20});  // 50..150, 90..110
  viewport.AddComponent<Mask>();
  Image& inside = Box("Inside", {50, 10}, {200, 200}, &viewport);  // far bigger than the mask
  auto top = [&](Vec2 p) -> std::string {
    auto hits = events->RaycastAll(p);
    return hits.empty() ? "" : hits.front().object->Name();
  };
  EXPECT_EQ(top({100, 140}), "");
  vr.GetTransform().SetLocalRotation(AboutZ(90));  // 90..110, 50..150
  TurnChanged(vr);
  EXPECT_EQ(top({100, 140}), "Inside");
  EXPECT_EQ(top({140, 100}), "");
  engine.Frame();
  int clipped = 0;
  for (const CanvasBatch& b : canvas->LastDraw().batches) {
    if (!b.clipped) continue;
    ++clipped;
    EXPECT_NEAR(b.clipX, 90, 0.01f);
    EXPECT_NEAR(b.clipY, 50, 0.01f);
    EXPECT_NEAR(b.clipWidth, 20, 0.01f);
    EXPECT_NEAR(b.clipHeight, 100, 0.01f);
  }
  EXPECT_EQ(clipped, 1);
  (void)inside;
}

// A pulse sets the scale every frame: each frame builds again, without a layout pass,
// and only the batch of the pulsing element is written again.
TEST_F(Turns, ATurnDrawsAgainWithoutLayingOutAndAnUntouchedTreeStaysQuiet) {
  Image& still = Box("Still", {100, 100}, {50, 50});
  Image& pulsing = Box("Pulsing", {300, 100}, {50, 50});
  // Another texture between them keeps the two in batches of their own.
  Object& between = engine.CreateObject("Between", &canvas->GetObject());
  RequireRect(between);
  auto texture = std::make_shared<Texture>(2, 2);
  between.AddComponent<RawImage>().SetTexture(texture);
  pulsing.GetObject().SetSiblingIndex(2);
  engine.RunFrames(2);
  const int layouts = canvas->LayoutCount(), builds = canvas->BuildCount();
  ASSERT_EQ(canvas->LastDraw().batches.size(), 3u);
  const std::shared_ptr<const Mesh> stillMesh = canvas->LastDraw().batches[0].mesh;
  const std::vector<Vec3> stillVertices = stillMesh->Vertices();
  for (int frame = 1; frame <= 3; ++frame) {
    const float s = 1 + 0.1f * static_cast<float>(frame);
    pulsing.GetTransform().SetLocalScale({s, s, 1});
    TurnChanged(pulsing.Rect());
    engine.Frame();
    EXPECT_EQ(canvas->BuildCount(), builds + frame);
    EXPECT_NEAR(DrawnQuads().back()[2].x, 300 + 25 * s, 0.01f) << "frame " << frame;
  }
  EXPECT_EQ(canvas->LayoutCount(), layouts);
  EXPECT_EQ(canvas->LastDraw().batches[0].mesh, stillMesh);
  EXPECT_EQ(canvas->LastDraw().batches[0].mesh->Vertices(), stillVertices);
  engine.Frame();
  EXPECT_EQ(canvas->BuildCount(), builds + 3) << "no new scale, no build";
  // The canvas's own object is placed by its drawing matrix: no rebuild for it.
  canvas->GetTransform().SetLocalScale({2, 2, 1});
  TurnChanged(*RectOf(canvas->GetObject()));
  engine.Frame();
  EXPECT_EQ(canvas->BuildCount(), builds + 3);
  (void)still;
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
