#pragma once

// The screen test kit: an engine at 1280 x 720 with a screen stack over the game's
// data/ui/ layouts (drawn off-screen where the machine can, else headless), and input
// driven through the real event system: Click("Screen/Path/To/Child"), Type(...),
// Press(key), Drag(...), Hover(...), Wheel(...); Game() is a small real game to show.
// Picture(screen) writes the off-screen frame as $VDN_SCREENSHOT_DIR/<ScreenClass>.png
// (UIMessageBox.png) when that variable is set, for a person to look at. With
// VDN_TEST_WINDOW set (a proof run under a display) the engine draws in a window of
// that title instead.

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/backend/OffscreenBackend.h"
#include "engine/backend/WindowBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/services/TranslationManager.h"
#include "tests/engine/Probe.h"
#include "tests/support/GameWorld.h"
#include "ui/common/ScreenStack.h"

namespace Kelvarin::UI::Testing {

using Game::Testing::AsNewGame;
using Game::Testing::GameWorld;

inline constexpr int kWidth = 1280, kHeight = 720;

struct ScreenFixture : ::testing::Test {
  Engine::Testing::LogCapture capture;
  Engine::OffscreenBackend* offscreen = nullptr;  // null: headless or windowed
  Engine::WindowBackend* window = nullptr;        // null: off-screen or headless
  std::unique_ptr<Engine::Engine> engine;
  Engine::Assets assets{std::filesystem::path(VDN_SOURCE_DIR) / "data"};
  ScreenStack* stack = nullptr;
  Engine::Ui::EventSystem* events = nullptr;
  std::unique_ptr<GameWorld> game;

  ScreenFixture() {
    Engine::EngineConfig config = Engine::Testing::QuietConfig(capture, 1.0 / 60);
    if (const char* title = std::getenv("VDN_TEST_WINDOW"); title && *title) {
      Engine::WindowOptions options;
      options.title = title;
      options.width = kWidth;
      options.height = kHeight;
      options.vsync = false;
      options.resizable = false;
      if (auto b = Engine::WindowBackend::Create(capture.log, options)) {
        window = b.get();
        config.backend = std::move(b);
      }
    }
    if (!window && Engine::OffscreenBackend::Available())
      if (auto b = Engine::OffscreenBackend::Create(capture.log, kWidth, kHeight, nullptr, 1.0 / 60)) {
        offscreen = b.get();
        config.backend = std::move(b);
      }
    engine = std::make_unique<Engine::Engine>(std::move(config));
    engine->GetGraphics().SetScreenSize(kWidth, kHeight);
    events = &engine->CreateObject("EventSystem").AddComponent<Engine::Ui::EventSystem>();
    stack = &engine->CreateObject("Screens").AddComponent<ScreenStack>();
    stack->options.assets = &assets;
    // The layouts name their texts by key; the English table answers.
    Utils::TranslationManager::SetAssets(assets);
    Utils::TranslationManager::LoadJson("en");
    engine->Frame();
  }
  // The small game, generated when a test first asks for it.
  GameWorld& Game() {
    if (!game) game = std::make_unique<GameWorld>(*engine, AsNewGame{});
    return *game;
  }

  ~ScreenFixture() override {
    game.reset();
    EXPECT_TRUE(capture.errors.empty()) << capture.errors.front();
  }

  // The object at "Screen/Path/To/Child" under the stack's canvas; fails the test when
  // there is none.
  Engine::Object& Find(std::string_view path) {
    Engine::Object* o = FindPath(stack->GetObject(), path);
    if (!o) ADD_FAILURE() << "no object at '" << path << "'";
    return o ? *o : stack->GetObject();
  }
  // The text shown by the child's text component ("" when it has none).
  std::string TextAt(std::string_view path) {
    const Engine::Ui::Text* t = Find(path).GetComponent<Engine::Ui::Text>();
    return t ? t->GetText() : "";
  }
  Engine::Vec2 Centre(std::string_view path) {
    stack->GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
    return Engine::Ui::RequireRect(Find(path)).ScreenRect().Center();
  }
  // A press and a release over the child's centre, then a frame.
  void Click(std::string_view path) { ClickOn(Find(path)); }
  // The same over any object under the stack's canvas (a row made from a template).
  void ClickOn(Engine::Object& o) {
    stack->GetObject().GetComponent<Engine::Ui::Canvas>()->ForceUpdateLayout();
    const Engine::Vec2 at = Engine::Ui::RequireRect(o).ScreenRect().Center();
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    engine->Frame();
  }
  void Type(std::string text) {
    events->InjectText(std::move(text));
    engine->Frame();
  }
  void Press(Engine::Ui::Key key) {
    events->InjectKey(key);
    engine->Frame();
  }
  // A press on the child's centre, moved by `by` over `steps` frames, then released.
  void Drag(std::string_view path, Engine::Vec2 by, int steps = 6) {
    Engine::Vec2 at = Centre(path);
    events->InjectMove(at);
    events->InjectDown(at);
    engine->Frame();
    for (int i = 1; i <= steps; ++i) {
      float f = static_cast<float>(i) / static_cast<float>(steps);
      events->InjectMove({at.x + by.x * f, at.y + by.y * f});
      engine->Frame();
    }
    events->InjectUp({at.x + by.x, at.y + by.y});
    engine->Frame();
  }
  // The pointer rests over the child's centre for `seconds`.
  void Hover(std::string_view path, double seconds) {
    events->InjectMove(Centre(path));
    engine->Frame();
    RunSeconds(seconds);
  }
  // A wheel turn over the child's centre.
  void Wheel(std::string_view path, Engine::Vec2 delta) {
    Engine::Vec2 at = Centre(path);
    events->InjectMove(at);
    events->InjectScroll(at, delta);
    engine->Frame();
  }
  void RunSeconds(double seconds) {
    double until = engine->Time().unscaledTime + seconds;
    while (engine->Time().unscaledTime < until) engine->Frame();
  }

  // The screen's class name without its namespaces ("UIMessageBox").
  static std::string ClassName(const UIScreen& screen) {
    const char* mangled = typeid(screen).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  // Draws a frame and, with VDN_SCREENSHOT_DIR set, writes it as DIR/<ScreenClass>.png.
  // Whether a picture was written.
  bool Picture(const UIScreen& screen) { return PictureAs(ClassName(screen)); }
  // The same for a picture of something that is not a screen.
  bool PictureAs(const std::string& name) {
    engine->Frame();
    const char* dir = std::getenv("VDN_SCREENSHOT_DIR");
    if (!dir || !*dir || !offscreen) return false;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    bool ok = offscreen->SaveScreenshot(std::filesystem::path(dir) / (name + ".png"));
    EXPECT_TRUE(ok) << "cannot write " << name << ".png under " << dir;
    return ok;
  }
};

}  // namespace Kelvarin::UI::Testing
