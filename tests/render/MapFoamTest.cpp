#include <gtest/gtest.h>

#include <vector>

#include "engine/Material.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Texture.h"
#include "model/hex/HexCell.h"
#include "render/MapFoam.h"
#include "tests/model/hex/HexTestWorld.h"

namespace Kelvarin::Hex::Testing {
namespace {

// A 16 by 16 map of sea on which the tests raise islands by setting the coast flags of
// their land cells: every side that faces a cell outside the island.
struct MapFoamTest : ::testing::Test {
  MapFoamTest() { w.CreateMap(16, 16); }

  void Island(const std::vector<HexCell*>& land) {
    for (HexCell* c : land) {
      c->SetCoast(true);
      for (std::size_t k = 0; k < 6; ++k) {
        const HexCell* n = c->neighbors[k];
        c->isCoast[k] = !n || std::find(land.begin(), land.end(), n) == land.end();
      }
    }
  }
  static int CoastSides(const std::vector<HexCell*>& cells, bool drawn) {
    int n = 0;
    for (const HexCell* c : cells)
      for (std::size_t k = 0; k < 6; ++k) n += c->isCoast[k] && (!drawn || c->coastIsDrawn[k]);
    return n;
  }
  // The painted alpha, 0..255.
  static int Alpha(const Engine::Texture& t, int x, int y) {
    return static_cast<int>(t.GetPixel(x, y).a * 255 + 0.5f);
  }

  HexTestWorld w;
};

TEST_F(MapFoamTest, StepsAlongACoastline) {
  HexCell& a = w.Cell(5, 5);
  Island({&a});
  // All six sides are coast, so the walk stays on the cell, one side back (or on) a turn.
  struct Case {
    int k;
    int nextSide, prevSide;
  };
  for (const Case c : {Case{0, 5, 1}, Case{3, 2, 4}, Case{5, 4, 0}}) {
    NextCoastInfo next = MapFoam::GetNextCoast(&a, c.k), prev = MapFoam::GetPrevCoast(&a, c.k);
    EXPECT_EQ(next.center, &a);
    EXPECT_EQ(next.coast, c.nextSide) << c.k;
    EXPECT_EQ(prev.center, &a);
    EXPECT_EQ(prev.coast, c.prevSide) << c.k;
  }
  // Without a coast side next to it the walk crosses to the neighbour there.
  a.isCoast[2] = false;
  NextCoastInfo across = MapFoam::GetNextCoast(&a, 3);
  EXPECT_EQ(across.center, a.neighbors[2]);
  EXPECT_EQ(across.coast, 4);
  for (int bad : {-1, 6}) {
    EXPECT_EQ(MapFoam::GetNextCoast(&a, bad).center, nullptr);
    EXPECT_EQ(MapFoam::GetPrevCoast(&a, bad).center, nullptr);
    EXPECT_EQ(MapFoam::DrawCoast(&a, bad).center, nullptr);
  }
}

TEST_F(MapFoamTest, TracesEachIslandOnceAsAClosedLine) {
  HexCell& one = w.Cell(3, 3);
  HexCell& a = w.Cell(10, 8);
  HexCell& b = *a.neighbors[1];
  Island({&one});
  Island({&a, &b});
  MapFoam foam(*w.grid);

  foam.DefineCoasts(one, 5);
  ASSERT_EQ(foam.borders.size(), 1u);
  EXPECT_EQ(foam.borders[0], std::vector<HexCell*>(6, &one));
  EXPECT_EQ(CoastSides({&one}, true), 6);

  // Two cells: five coast sides each, walked round once from either.
  foam.DefineCoasts(a, 0);
  ASSERT_EQ(foam.borders.size(), 2u);
  EXPECT_EQ(foam.borders[1].size(), 10u);
  EXPECT_EQ(CoastSides({&a, &b}, true), 10);
}

TEST_F(MapFoamTest, BrokenCoastFlagsEndTheLine) {
  // A lone flag with no loop behind it walks over open sea that never leads back.
  HexCell& c = w.Cell(8, 8);
  c.SetCoast(true);
  c.isCoast[0] = true;
  MapFoam foam(*w.grid);
  foam.DefineCoasts(c, 0);
  ASSERT_EQ(foam.borders.size(), 1u);
  EXPECT_LE(foam.borders[0].size(), w.grid->cells.size() * 6 + 1);
}

TEST_F(MapFoamTest, PaintsTheShoreTextureOfTheWaterOnce) {
  HexCell& one = w.Cell(5, 5);
  Island({&one});
  Engine::Object& water = w.engine().CreateObject("Water");
  auto material = std::make_shared<Engine::Material>();
  water.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
  MapFoam foam(*w.grid);

  std::shared_ptr<Engine::Texture> shore = foam.GenerateMapFoam(&water);
  ASSERT_TRUE(shore);
  EXPECT_EQ(shore->Width(), 1024);
  EXPECT_EQ(shore->Format(), Engine::TextureFormat::Alpha8);
  EXPECT_EQ(material->GetTexture("_ShoreGray"), shore);
  EXPECT_TRUE(foam.borders.empty());
  // The cell's strokes start and end at its pixel, 64 per column and row here, plus 4.
  EXPECT_GT(Alpha(*shore, 5 * 64 + 4, 5 * 64 + 4), 0);
  EXPECT_EQ(Alpha(*shore, 5 * 64 + 40, 5 * 64 + 4), 0);
  EXPECT_EQ(Alpha(*shore, 600, 600), 0);

  // Its sides are traced now: a second run paints nothing.
  std::shared_ptr<Engine::Texture> again = foam.GenerateMapFoam(nullptr);
  EXPECT_EQ(Alpha(*again, 5 * 64 + 4, 5 * 64 + 4), 0);
}

}  // namespace
}  // namespace Kelvarin::Hex::Testing
