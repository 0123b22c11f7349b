// The cells' labels on the chunks' world canvases: the turns along a drawn path, the
// path's ends and the tapped cell, as the game writes them into the cells.
#include "render/CellLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "render/DrawnWorld.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {
namespace {

using Engine::Vec3;

std::filesystem::path Data() { return std::filesystem::path(VDN_SOURCE_DIR) / "data"; }

constexpr HexColor kWhite{1, 1, 1, 1}, kBlue{0, 0, 1, 1}, kRed{1, 0, 0, 1};

// A small world under the map camera, close in over the middle of the map.
struct LabelledMap {
  Engine::Log log{Engine::Log::Silent{}};
  std::unique_ptr<Engine::Engine> engine;
  std::unique_ptr<DrawnWorld> world;
  Engine::OffscreenBackend* backend = nullptr;

  explicit LabelledMap(std::unique_ptr<Engine::OffscreenBackend> offscreen = nullptr) {
    backend = offscreen.get();
    Engine::EngineConfig config;
    if (offscreen) config.backend = std::move(offscreen);
    config.log = &log;
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetAssets(Engine::Assets(Data()));
    world = std::make_unique<DrawnWorld>(
        *engine, Data() / "rules",
        DrawnWorldOptions{.size = HexWorldSizeEnum::Small, .seed = 3, .mapCamera = true, .zoom = 0.8f});
    engine->Frame();
  }
  ~LabelledMap() { HexMetrics::noiseSource.reset(); }

  HexCell& Cell(int dx, int dz) {
    const HexGrid& g = world->Grid();
    return *g.GetCell(g.cellCountX / 2 + dx, g.cellCountZ / 2 + dz);
  }
  // As a path search shows a cell.
  static void Mark(HexCell& cell, const std::string& text, HexColor color) {
    cell.SetLabel(text);
    cell.EnableHighlight(color);
    cell.chunk->ShowUI(true);
  }
  // A path of three steps east of the middle, and a tapped cell north of it.
  void MarkPath() {
    Mark(Cell(0, 0), "", kBlue);
    Mark(Cell(1, 0), "1", kWhite);
    Mark(Cell(2, 0), "1", kWhite);
    Mark(Cell(3, 0), "2", kRed);
    Mark(Cell(1, 2), "", CellLabel::kTapped);
  }
};

TEST(CellLabels, AShownLabelTakesItsCellsTextAndColourAndLiesOnItsGround) {
  LabelledMap m;
  HexCell& cell = m.Cell(3, 0);
  ASSERT_TRUE(cell.uiRect);
  // Hidden labels are bare objects: a map of thousands of cells makes no widgets for them.
  EXPECT_EQ(cell.uiRect->GetComponentInChildren<Engine::Ui::Text>(true), nullptr);

  m.MarkPath();
  m.engine->Frame();
  auto* text = cell.uiRect->GetComponentInChildren<Engine::Ui::Text>(true);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), "2");
  const Vec3 at = cell.uiRect->GetTransform().Position();
  EXPECT_NEAR(at.x, cell.Position().x, 0.01f);
  EXPECT_NEAR(at.z, cell.Position().z, 0.01f);
  EXPECT_GT(at.y, cell.IsUnderwater() ? cell.WaterSurfaceY() : cell.Position().y);
  EXPECT_LT(at.y, std::max(cell.Position().y, cell.WaterSurfaceY()) + 1);
  // Labels let taps through to the map.
  EXPECT_FALSE(cell.uiRect->GetComponent<Engine::Ui::Canvas>()->ReceivesPointer());

  // A new path writes new turns into the cell; the shown label follows.
  cell.SetLabel("3");
  m.engine->Frame();
  EXPECT_EQ(text->GetText(), "3");
}

TEST(CellLabels, ThePathsTurnsAndTheTappedCellAreDrawnOnTheMap) {
  std::string why;
  if (!Engine::OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  constexpr int kW = 960, kH = 540;
  Engine::Log log{Engine::Log::Silent{}};
  auto backend = Engine::OffscreenBackend::Create(log, kW, kH, &why);
  ASSERT_TRUE(backend) << why;
  LabelledMap m(std::move(backend));
  const Engine::Camera& camera = m.world->Camera();
  auto pixel = [&](const std::vector<std::uint8_t>& frame, Vec3 world) {
    const Vec3 s = camera.WorldToScreenPoint(world);
    const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_TRUE(x >= 0 && y >= 0 && x < kW && y < kH && s.z > 0);
    const std::size_t i = (static_cast<std::size_t>(std::clamp(y, 0, kH - 1)) * kW + std::clamp(x, 0, kW - 1)) * 4;
    return std::array<int, 3>{frame[i], frame[i + 1], frame[i + 2]};
  };
  // On the ring, toward the label's north corner.
  auto ring = [&](HexCell& c) {
    const Vec3 p = c.Position();
    const float half = CellLabel::kSize * CellLabel::kScale / 2;
    return Vec3{p.x, std::max(p.y, c.WaterSurfaceY()) + CellLabel::kLift, p.z + 0.91f * half};
  };

  m.engine->Frame();
  const std::vector<std::uint8_t> before = m.backend->ReadFrame();
  m.MarkPath();
  m.engine->Frame();
  const std::vector<std::uint8_t> after = m.backend->ReadFrame();
  if (const char* dir = std::getenv("VDN_SCREENSHOT_DIR"))
    Engine::WritePng(std::filesystem::path(dir) / "CellLabels.png", after, kW, kH);

  struct Expect {
    HexCell* cell;
    int channel;  // the one the highlight's colour raises most
  } rings[] = {{&m.Cell(0, 0), 2}, {&m.Cell(3, 0), 0}, {&m.Cell(1, 2), 1}};
  for (const Expect& e : rings) {
    const auto was = pixel(before, ring(*e.cell));
    const auto now = pixel(after, ring(*e.cell));
    EXPECT_GT(now[static_cast<std::size_t>(e.channel)], 200)
        << e.cell->xPos << "," << e.cell->zPos << " was " << was[0] << " " << was[1] << " " << was[2] << " now "
        << now[0] << " " << now[1] << " " << now[2];
  }
  // The turn numbers darken the middle of their cells; the unmarked map is unchanged.
  int darker = 0;
  const Vec3 mid = m.Cell(1, 0).Position();
  for (float dx = -2; dx <= 2; dx += 0.5f)
    for (float dz = -2; dz <= 2; dz += 0.5f) {
      const Vec3 p{mid.x + dx, std::max(mid.y, m.Cell(1, 0).WaterSurfaceY()) + CellLabel::kLift, mid.z + dz};
      const auto a = pixel(before, p), b = pixel(after, p);
      if (b[0] + b[1] + b[2] + 150 < a[0] + a[1] + a[2]) ++darker;
    }
  EXPECT_GT(darker, 3);
  const auto far0 = pixel(before, m.Cell(-3, -2).Position()), far1 = pixel(after, m.Cell(-3, -2).Position());
  EXPECT_EQ(far0, far1);
}

}  // namespace
}  // namespace Kelvarin::Hex
