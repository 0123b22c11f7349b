/*
 * Gives a test a ready UI scene and short ways to fill it. gtest constructs the fixture anew for
 * each test, so no canvas, element or event carries over. Add builds a rectangle under the canvas
 * or a given parent, and Box puts an Image on one. Errors logged meanwhile gather in the capture,
 * and the destructor fails the test if there are some.
 */
#pragma once

// A headless engine with one screen canvas of 800 × 600 pixels and an event system,
// and helpers that build rectangles under it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine::Ui::Testing {

inline void ExpectRect(const Rect& got, const Rect& want, const std::string& what, float tol = 0.01f) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.width, want.width, tol) << what;
  EXPECT_NEAR(got.height, want.height, tol) << what;
}

struct UiScene : ::testing::Test {
  // Declared before the engine, whose configuration is built from it, and so destroyed after it.
  Kelvarin::Engine::Testing::LogCapture capture;
  Engine engine{Kelvarin::Engine::Testing::QuietConfig(capture)};
  Canvas* canvas = nullptr;
  EventSystem* events = nullptr;

  UiScene() {
    engine.GetGraphics().SetScreenSize(800, 600);
    canvas = &engine.CreateObject("Canvas").AddComponent<Canvas>();
    events = &engine.CreateObject("EventSystem").AddComponent<EventSystem>();
  }
  ~UiScene() override { EXPECT_TRUE(capture.errors.empty()) << capture.errors.front(); }

  RectTransform& Add(const std::string& name, Object* parent = nullptr, Vec2 anchorMin = {0.5f, 0.5f},
                     Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}, Vec2 position = {},
                     Vec2 size = {100, 100}) {
    Object& o = engine.CreateObject(name, parent ? parent : &canvas->GetObject());
    RectTransform& r = RequireRect(o);
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetPivot(pivot);
    r.SetAnchoredPosition(position);
    r.SetSizeDelta(size);
    return r;
  }
  // A fixed-size element centred on `centre` (screen pixels) that pointers hit.
  Image& Box(const std::string& name, Vec2 centre, Vec2 size, Object* parent = nullptr) {
    // Both anchors sit on the parent's bottom left corner, so under a parent the centre counts
    // from there: {15, 15} in a 30 x 30 box is its middle.
    RectTransform& r = Add(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    return r.GetObject().AddComponent<Image>();
  }
};

}  // namespace Kelvarin::Engine::Ui::Testing
