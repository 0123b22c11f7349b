#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Turn.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;

constexpr int kW = 160, kH = 120;

// A screen canvas drawn off-screen: a dark button with a white label.
TEST(UiOffscreen, ButtonLabelDrawsInsideItsRectangleAndAClickFiresOnce) {
  std::string why;
  if (!OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  if (!Ui::Font::Default()) GTEST_SKIP() << "no DejaVu Sans here";
  LogCapture capture;
  auto b = OffscreenBackend::Create(capture.log, kW, kH, &why);
  ASSERT_TRUE(b) << why;
  OffscreenBackend* backend = b.get();
  EngineConfig config;
  config.backend = std::move(b);
  config.log = &capture.log;
  Engine engine(std::move(config));

  Object& root = engine.CreateObject("Canvas");
  root.AddComponent<Ui::Canvas>();
  engine.CreateObject("EventSystem").AddComponent<Ui::EventSystem>();
  Object& buttonObject = engine.CreateObject("Button", &root);
  Ui::RectTransform& rect = Ui::RequireRect(buttonObject);
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetPivot({0, 0});
  rect.SetAnchoredPosition({40, 40});
  rect.SetSizeDelta({80, 40});
  auto& background = buttonObject.AddComponent<Ui::Image>();
  background.SetColor({0, 0, 0.5f, 1});
  auto& button = buttonObject.AddComponent<Ui::Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Object& labelObject = engine.CreateObject("Label", &buttonObject);
  Ui::RequireRect(labelObject).Stretch();
  auto& label = labelObject.AddComponent<Ui::Text>();
  label.SetText("OK");
  label.SetFontSize(28);
  label.SetAlignment(Ui::TextAnchor::MiddleCenter);
  label.SetColor(Color::White());

  engine.Frame();
  std::vector<std::uint8_t> frame = backend->ReadFrame();
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kW * kH * 4));
  int inside = 0, outside = 0, backgroundPixels = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + x) * 4];
      bool white = p[0] > 200 && p[1] > 200 && p[2] > 200;
      bool in = x >= 40 && x < 120 && y >= 40 && y < 80;
      if (white) (in ? inside : outside)++;
      if (in && p[0] < 10 && p[1] < 10 && p[2] > 110 && p[2] < 145) ++backgroundPixels;
    }
  EXPECT_GT(inside, 40) << "the label's glyphs";
  EXPECT_EQ(outside, 0);
  EXPECT_GT(backgroundPixels, 80 * 40 / 2) << "the button's own colour around the label";
  // Two graphics of two textures (none, the glyph atlas): one pass, two batches.
  EXPECT_EQ(backend->LastFrameStats().drawCalls, 2u);

  // Delivered as a window delivers a click, both in one poll.
  engine.GetInput().MouseMoved({80, 60});
  engine.GetInput().MouseButtonChanged(MouseButton::Left, true);
  engine.GetInput().MouseButtonChanged(MouseButton::Left, false);
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(clicks, 1);
  // Nothing changed but the tint: the batch of the label is not uploaded again.
  std::size_t uploads = backend->LastFrameStats().meshUploads;
  engine.Frame();
  EXPECT_EQ(backend->LastFrameStats().meshUploads, 0u) << uploads;
  EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
}

// A square turned an eighth about its centre stands on a corner; a second one, half its
// size, sits where its parent puts it. Pixels are counted in the frame.
TEST(UiOffscreen, ATurnedAndAScaledImageCoverTheirDrawnShapes) {
  std::string why;
  if (!OffscreenBackend::Available(&why)) GTEST_SKIP() << "no off-screen drawing here: " << why;
  LogCapture capture;
  auto b = OffscreenBackend::Create(capture.log, kW, kH, &why);
  ASSERT_TRUE(b) << why;
  OffscreenBackend* backend = b.get();
  EngineConfig config;
  config.backend = std::move(b);
  config.log = &capture.log;
  Engine engine(std::move(config));
  Object& root = engine.CreateObject("Canvas");
  root.AddComponent<Ui::Canvas>();
  auto square = [&](const char* name, Object& parent, Vec2 centre, float side, Color colour) -> Object& {
    Object& o = engine.CreateObject(name, &parent);
    Ui::RectTransform& r = Ui::RequireRect(o);
    r.SetAnchors({0, 0}, {0, 0});
    r.SetAnchoredPosition(centre);
    r.SetSizeDelta({side, side});
    o.AddComponent<Ui::Image>().SetColor(colour);
    return o;
  };
  Object& diamond = square("Diamond", root, {40, 60}, 40, {1, 0, 0, 1});
  diamond.GetTransform().SetLocalEulerAngles({0, 0, 45});
  Ui::TurnChanged(*Ui::RectOf(diamond));
  // Twice the 20-pixel square's size about the holder's centre (110, 60).
  Object& holder = square("Holder", root, {110, 60}, 60, {0, 0, 0, 0});
  // Its left edge on the holder's centre: doubled, it spans x 110..150, y 40..80.
  square("Small", holder, {40, 30}, 20, {0, 1, 0, 1});
  holder.GetTransform().SetLocalScale({2, 2, 1});
  Ui::TurnChanged(*Ui::RectOf(holder));
  engine.Frame();
  std::vector<std::uint8_t> frame = backend->ReadFrame();
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kW * kH * 4));
  // Rows from the bottom, as the canvas counts them.
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
    return p[0] > 200 && p[1] < 60 ? 'r' : p[1] > 200 && p[0] < 60 ? 'g' : '.';
  };
  const struct {
    int x, y;
    char want;
    const char* what;
  } points[] = {
      {40, 60, 'r', "the diamond's centre"},
      {40, 86, 'r', "its top tip, past the square's upright edge at 80"},
      {14, 60, 'r', "its left tip"},
      {23, 77, '.', "the upright square's top left corner, cut off"},
      {57, 43, '.', "its bottom right corner"},
      {113, 60, 'g', "the small square doubled starts at the holder's centre"},
      {148, 60, 'g', "and reaches 40 right of it, not 20"},
      {107, 60, '.', "left of the centre"},
      {135, 77, 'g', "20 up, not 10"},
      {135, 84, '.', "above it"},
  };
  for (const auto& p : points) EXPECT_EQ(at(p.x, p.y), p.want) << p.what << " (" << p.x << ", " << p.y << ")";
  EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
}

}  // namespace
}  // namespace Kelvarin::Engine
