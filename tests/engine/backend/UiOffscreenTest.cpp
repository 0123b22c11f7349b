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

}  // namespace
}  // namespace Kelvarin::Engine
