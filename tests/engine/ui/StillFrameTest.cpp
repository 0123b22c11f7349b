// A frame that would show the picture already shown is not drawn again: a still screen
// costs no drawing, while input, a changed element or a live scene draw.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace Kelvarin::Engine::Ui {
namespace {

// Draws nothing but says it does, so that canvases build their batches as on a surface;
// counts the frames drawn.
class CountingBackend : public HeadlessBackend {
 public:
  CountingBackend() : HeadlessBackend(1.0 / 60) {}
  bool Draws() const override { return true; }
  void Draw(Engine&) override { ++drawn; }
  int drawn = 0;
};

// Sets its text a second after it started, as a clock or a countdown on a screen does.
class TextTimer : public Component {
 public:
  Text* text = nullptr;

 protected:
  void OnStart() override { StartRoutine(Run(this)); }

 private:
  static Routine Run(TextTimer* self) {
    co_await Seconds(1);
    self->text->SetText("00:59");
  }
};

struct StillFrames : ::testing::Test {
  Kelvarin::Engine::Testing::LogCapture capture;
  CountingBackend* backend = nullptr;
  std::unique_ptr<Engine> engine;
  Image* box = nullptr;
  Text* label = nullptr;

  StillFrames() {
    EngineConfig config = Kelvarin::Engine::Testing::QuietConfig(capture);
    auto b = std::make_unique<CountingBackend>();
    backend = b.get();
    config.backend = std::move(b);
    engine = std::make_unique<Engine>(std::move(config));
    engine->GetGraphics().SetScreenSize(800, 600);
    Object& canvas = engine->CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    Object& boxObject = engine->CreateObject("Box", &canvas);
    RequireRect(boxObject).SetSizeDelta({200, 100});
    box = &boxObject.AddComponent<Image>();
    Object& labelObject = engine->CreateObject("Label", &canvas);
    RequireRect(labelObject).SetSizeDelta({200, 40});
    label = &labelObject.AddComponent<Text>();
    label->SetText("01:00");
  }
  ~StillFrames() override { EXPECT_TRUE(capture.errors.empty()) << capture.errors.front(); }

  // Frames drawn over `seconds` of simulated time.
  int DrawnOver(double seconds) {
    const int before = backend->drawn;
    engine->RunFrames(static_cast<std::uint64_t>(seconds * 60 + 0.5));
    return backend->drawn - before;
  }
};

TEST_F(StillFrames, AStillScreenIsDrawnOnceAndAgainOnlyForInputOrAChange) {
  EXPECT_EQ(DrawnOver(2), 1) << "the first frame draws, the still ones after it do not";
  EXPECT_TRUE(engine->GetGraphics().LastFrameSkipped());
  EXPECT_EQ(engine->GetGraphics().DrawnFrameCount(), 1u);

  struct Case {
    std::string what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a mouse move", [&] { engine->GetInput().MouseMoved({10, 10}); }},
      {"a key press", [&] { engine->GetInput().KeyChanged(Kelvarin::Engine::Key::Space, true); }},
      {"a key release", [&] { engine->GetInput().KeyChanged(Kelvarin::Engine::Key::Space, false); }},
      {"a colour changed", [&] { box->SetColor(Color{1, 0, 0, 1}); }},
      {"a text changed", [&] { label->SetText("00:30"); }},
      {"the screen resized", [&] { engine->GetGraphics().SetScreenSize(1024, 600); }},
      {"a frame asked for", [&] { engine->GetGraphics().RequestFrame(); }},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(DrawnOver(2), 1) << c.what << " draws exactly one frame";
  }

  box->SetColor(Color{1, 0, 0, 1});
  EXPECT_EQ(DrawnOver(1), 0) << "setting the colour it has changes nothing seen";
}

TEST_F(StillFrames, ARoutinesTimedTextDrawsExactlyOneFrame) {
  engine->Frame();
  engine->CreateObject("Timer").AddComponent<TextTimer>().text = label;
  EXPECT_EQ(DrawnOver(2), 1) << "the text set after a second draws once; the seconds around it do not";
  EXPECT_EQ(label->GetText(), "00:59");
}

// Sees a scene that moves by itself; covered, its picture is kept instead.
class Cover : public Component {
 protected:
  void OnUpdate() override { GetEngine().GetGraphics().CoverScene(); }
};

TEST_F(StillFrames, ASceneACameraSeesIsDrawnEveryFrameUnlessSomethingCoversIt) {
  engine->Frame();
  Object& eye = engine->CreateObject("Camera");
  eye.AddComponent<Camera>();
  EXPECT_EQ(DrawnOver(1), 60) << "the map's water and clouds move at the display's rate";

  Cover& cover = eye.AddComponent<Cover>();
  EXPECT_EQ(DrawnOver(1), 1) << "covered, the scene's picture stands still: one frame draws the cover";
  label->SetText("covered");
  EXPECT_EQ(DrawnOver(1), 1) << "what is drawn over the cover still shows its changes";

  cover.SetEnabled(false);
  EXPECT_EQ(DrawnOver(1), 60) << "uncovered, the scene is drawn every frame again";
}

}  // namespace
}  // namespace Kelvarin::Engine::Ui
