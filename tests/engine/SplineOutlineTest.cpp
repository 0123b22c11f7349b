/*
 * Checks how an outline turns control points into a closed ribbon mesh, and when it does so.
 * Points and settings are only stored as they are set; Rebuild then makes the mesh if something
 * that shapes it has changed, and DrawnMesh gives the result or null. The build count and the mesh
 * version tell a real rebuild from a skipped one. The tests share a fixture whose engine owns the
 * outline's object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/SplineOutline.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// The engine is declared after the capture its config is made from, so it is destroyed first.
struct Ribbon : ::testing::Test {
  LogCapture capture;
  Engine engine{QuietConfig(capture)};
  SplineOutline* outline = nullptr;

  Ribbon() {
    engine.GetGraphics().SetAssets(Assets(std::filesystem::path(VDN_SOURCE_DIR) / "data"));
    outline = &engine.CreateObject("Outline").AddComponent<SplineOutline>();
  }
  // A square loop with handles a tenth behind each point, as the map's outlines use.
  void Square(float side = 10) {
    const Vec3 p[4] = {{0, 0, 0}, {side, 0, 0}, {side, side, 0}, {0, side, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
      // Adding 3 modulo 4 steps back one point without going below zero in an unsigned index: for
      // point 0 the previous is point 3.
      const Vec3 next = p[(i + 1) % 4], prev = p[(i + 3) % 4];
      // With side 10, point 0 gets the handles (-1, 0, 0), away from its next point, and (0, -1,
      // 0), away from its previous one.
      outline->InsertPoint(i, p[i], p[i] - (next - p[i]) * 0.1f, p[i] - (prev - p[i]) * 0.1f, 1, false);
    }
  }
};

TEST_F(Ribbon, RebuildsOnlyWhenItsPointsChange) {
  Square();
  outline->SetDensity(5);
  EXPECT_TRUE(outline->Rebuild());
  const Mesh* mesh = outline->DrawnMesh();
  ASSERT_NE(mesh, nullptr);
  const auto version = mesh->Version();
  // Nothing changed, the same density, a new colour: the mesh stays as it is.
  outline->SetDensity(5);
  // The colour goes to the material, so it shows without a new mesh.
  outline->SetColor({1, 0, 0, 0.7f});
  EXPECT_FALSE(outline->Rebuild());
  EXPECT_EQ(outline->BuildCount(), 1);
  EXPECT_EQ(outline->DrawnMesh()->Version(), version);
  ASSERT_NE(outline->SharedMaterial(), nullptr);
  EXPECT_EQ(outline->SharedMaterial()->GetMainColor(), (Color{1, 0, 0, 0.7f}));
  // Each kind of change builds once more.
  outline->InsertPoint(4, {5, -2, 0}, {5, -2, 0}, {5, -2, 0}, 1, true);
  EXPECT_TRUE(outline->Rebuild());
  outline->SetDensity(2);
  EXPECT_TRUE(outline->Rebuild());
  outline->SetOutlineWidth(3);
  EXPECT_TRUE(outline->Rebuild());
  outline->ClearPoints();
  EXPECT_TRUE(outline->Rebuild());
  EXPECT_FALSE(outline->Rebuild());
  // The first build, then one each for the added point, the density, the width and the clearing.
  // Clearing counts although it leaves no mesh.
  EXPECT_EQ(outline->BuildCount(), 5);
  EXPECT_EQ(outline->DrawnMesh(), nullptr) << "no points, nothing drawn";
}

TEST_F(Ribbon, ClosedBandOfItsWidthAlongTheLoopInTheTransparentQueue) {
  Square(10);
  outline->SetDensity(4);
  outline->SetOutlineWidth(2);
  outline->Rebuild();
  // The curve runs through every point and closes from the last back to the first.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(outline->CurvePoint(i, 0), outline->Points()[i].position);
  // The end of the last segment wraps round to the first point.
  EXPECT_EQ(outline->CurvePoint(3, 1), outline->Points()[0].position);
  // Handles behind the points keep each side straight.
  const Vec3 mid = outline->CurvePoint(0, 0.5f);
  EXPECT_NEAR(mid.x, 5, 1e-4);
  EXPECT_NEAR(mid.y, 0, 1e-4);

  const Mesh* mesh = outline->DrawnMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->Vertices().size(), 4u * 4u * 2u) << "two vertices per sample";
  // Four sides of four samples make 16 quads of two triangles, 96 indices. An open band would have
  // only 15 quads.
  ASSERT_EQ(mesh->Indices().size(), 4u * 4u * 6u) << "the last sample joins the first";
  // Every vertex lies a half width off the square's border (more only at the mitred
  // corners), never inside the square's middle.
  for (const Vec3& v : mesh->Vertices()) {
    // The distance to the nearest of the four border lines. With width 2 and point widths of 1 it
    // should be 1: (5, -1) gives min(5, 5, 1, 11) = 1, and so does a mitred corner at (-1, -1).
    const float toBorder = std::min({std::abs(v.x), std::abs(v.x - 10), std::abs(v.y), std::abs(v.y - 10)});
    EXPECT_NEAR(toBorder, 1.0f, 0.05f) << v.x << ", " << v.y;
    EXPECT_EQ(v.z, 0);
  }
  ASSERT_NE(outline->SharedMaterial(), nullptr);
  EXPECT_EQ(outline->SharedMaterial()->Queue(), RenderQueue::Transparent);
  EXPECT_EQ(outline->SharedMaterial()->GetShader()->Name(), "Unlit/Color");
}

TEST_F(Ribbon, PointsAreKeptInTheObjectsOwnSpaceAndNeedThreeForAMesh) {
  // Moves the object away from the origin so that world and own coordinates differ: a point passed
  // as 110 is kept as 10.
  outline->GetTransform().SetPosition({100, 0, 50});
  outline->InsertPoint(0, {110, 0, 50}, {109, 0, 50}, {111, 0, 50}, 1, false);
  // Goes in at index 0 as well and pushes the earlier point to index 1, which is why its handle,
  // 109 - 100 = 9, is looked up there.
  outline->InsertPoint(0, {100, 0, 50}, {99, 0, 50}, {101, 0, 50}, 2, false);
  outline->InsertPoint(99, {100, 10, 50}, {100, 9, 50}, {100, 11, 50}, -3, false);
  ASSERT_EQ(outline->Points().size(), 3u);
  EXPECT_EQ(outline->Points()[0].position, (Vec3{0, 0, 0})) << "inserted before the first";
  EXPECT_EQ(outline->Points()[1].inHandle, (Vec3{9, 0, 0}));
  EXPECT_EQ(outline->Points()[2].position, (Vec3{0, 10, 0})) << "an index past the end appends";
  EXPECT_EQ(outline->Points()[2].width, 0) << "a negative width is none";
  outline->SetDensity(1000);
  // Density is clamped at both ends, to the maximum here and to 1 for a negative value.
  EXPECT_EQ(outline->Density(), SplineOutline::kMaxDensity);
  outline->SetDensity(-4);
  EXPECT_EQ(outline->Density(), 1);

  SplineOutline& two = engine.CreateObject("Two").AddComponent<SplineOutline>();
  two.InsertPoint(0, {0, 0, 0}, {}, {}, 1, false);
  two.InsertPoint(1, {1, 0, 0}, {}, {}, 1, false);
  // True means that the change was taken up, not that there is a mesh: two points are too few for
  // one.
  EXPECT_TRUE(two.Rebuild());
  EXPECT_EQ(two.DrawnMesh(), nullptr);
}

}  // namespace
}  // namespace Kelvarin::Engine
