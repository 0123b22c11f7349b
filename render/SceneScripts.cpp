/*
 * Turns objects towards the camera and runs the line-drawing test. There, the input controller
 * passes one pointer position each frame to the tap handler on its object. The handler scales
 * pixels to the 0 to 1 range and writes points straight into the drawer's vertices. The drawer
 * submits them again in every late update, so a shape stays on screen only while its points are
 * kept. Drawers empty their points when they start.
 */
#include "render/SceneScripts.h"

#include <cmath>
#include <utility>

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Object.h"

namespace Kelvarin::Utils {

namespace {

Engine::Camera* MainCamera(const Engine::Component& c) {
  return c.GetObject().GetEngine().GetGraphics().MainCamera();
}

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

// A drawer without a material draws in white.
Engine::Color ColorOf(const std::shared_ptr<Engine::Material>& m) {
  return m ? m->GetMainColor() : Engine::Color::White();
}

// Consecutive pairs as quads, or without quads every two points as one line.
void DrawSegments(Engine::Graphics& g, const std::vector<Vec3>& v, bool quads, float width,
                  Engine::Color color) {
  if (v.size() < 2) return;
  if (quads) {
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      g.DrawScreenQuad(DrawingQuad::SegmentQuad(v[i], v[i + 1], width), color);
  } else {
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) g.DrawScreenLine(Flat(v[i]), Flat(v[i + 1]), color);
  }
}

}  // namespace

void LookAtCamera::OnStart() {
  // The main camera is looked up once, here; if there is none yet, the handle stays empty and the
  // object never turns by itself.
  if (!lookAtCamera)
    if (Engine::Camera* main = MainCamera(*this)) lookAtCamera = main;
  if (lookOnlyOnAwake && lookAtCamera)
    GetTransform().LookAt(lookAtCamera->GetTransform().Position());
}

void LookAtCamera::OnUpdate() {
  if (!lookOnlyOnAwake && lookAtCamera)
    GetTransform().LookAt(lookAtCamera->GetTransform().Position(), Vec3::Up());
}

void LookAtScript::OnUpdate() {
  // Unlike LookAtCamera, this asks for the main camera every frame and so follows a change of
  // camera.
  if (Engine::Camera* main = MainCamera(*this)) GetTransform().LookAt(main->GetTransform().Position());
}

void InputController::OnStart() { handler = GetObject().GetComponent<InputHandler>(); }

void InputController::OnUpdate() {
  if (!handler) return;
  const Engine::Input& input = GetObject().GetEngine().GetInput();
  // While any touch exists the mouse is not read at all, so one finger is not reported twice.
  if (input.TouchCount() > 0) {
    const Engine::Touch& t = input.Touches().front();
    if (t.phase == Engine::TouchPhase::Began) {
      handler->HandleTouchDown(t.position);
      newClick = true;
    } else if (t.phase == Engine::TouchPhase::Ended) {
      handler->HandleTouchUp(t.position);
      newClick = false;
    } else if (t.phase == Engine::TouchPhase::Moved && newClick) {
      handler->HandleTouchMove(t.position);
    }
    handler->HandleTouchMove(t.position);
    return;
  }
  Vec2 mouse = input.MousePosition();
  if (input.GetMouseButtonDown(Engine::MouseButton::Left))
    handler->HandleTouchDown(mouse);
  else if (input.GetMouseButtonUp(Engine::MouseButton::Left))
    handler->HandleTouchUp(mouse);
  else
    handler->HandleTouchMove(mouse);
}

template <class Drawer>
void LineTapHandler<Drawer>::HandleTouchDown(Vec2 p) {
  if (!drawer) drawer = GetObject().template GetComponent<Drawer>();
  const Engine::Graphics& g = GetObject().GetEngine().GetGraphics();
  Vec3 n{p.x / static_cast<float>(g.ScreenWidth()), p.y / static_cast<float>(g.ScreenHeight()), 0};
  // The zero vector means "not set" for both ends. The first tap sets the start, the second sets
  // the end and hands both to the drawer, and the third wipes the line and becomes the new start.
  if (lineStart == Vec3::Zero()) {
    lineStart = n;
  } else if (lineEnd == Vec3::Zero()) {
    lineEnd = n;
    if (drawer) drawer->vertices = {lineStart, lineEnd};
  } else {
    lineEnd = Vec3::Zero();
    if (drawer) drawer->vertices.clear();
    lineStart = n;
  }
}

template <class Drawer>
void LineTapHandler<Drawer>::HandleTouchMove(Vec2 p) {
  if (!AppendsOnMove()) return;
  if (!drawer) drawer = GetObject().template GetComponent<Drawer>();
  const Engine::Graphics& g = GetObject().GetEngine().GetGraphics();
  if (drawer)
    drawer->vertices.push_back(
        {p.x / static_cast<float>(g.ScreenWidth()), p.y / static_cast<float>(g.ScreenHeight()), 0});
}

// The handler's member templates are defined in this source file, so each drawer type needs its
// instantiation here; a test with a new drawer would not link without one.
template class LineTapHandler<DrawingLine>;
template class LineTapHandler<DrawingQuad>;
template class LineTapHandler<DrawingDashed>;

void DrawingLine::OnStart() {
  vertices.clear();
  lineMaterial = GetObject().GetEngine().GetGraphics().CreateMaterial("Unlit/Color");
  lineMaterial->SetMainColor(Engine::Color::Red());
}

void DrawingLine::OnLateUpdate() {
  if (vertices.size() != 2) return;
  GetObject().GetEngine().GetGraphics().DrawScreenLine(Flat(vertices[0]), Flat(vertices[1]),
                                                       ColorOf(lineMaterial));
}

std::array<Vec2, 4> DrawingQuad::SegmentQuad(Vec3 a, Vec3 b, float width) {
  float dx = b.x - a.x, dy = b.y - a.y;
  bool flat = std::abs(dx) > std::abs(dy);
  // Ordering the ends along the longer axis gives a segment the same corners whichever way it was
  // drawn. From (0.8, 0.5) to (0.2, 0.5) at width 0.01, the ends swap, the angle is 0, and the
  // corners run (0.2, 0.495), (0.2, 0.505), (0.8, 0.505), (0.8, 0.495).
  if ((flat && b.x < a.x) || (!flat && b.y < a.y)) std::swap(a, b);
  float angle = std::atan2(b.y - a.y, b.x - a.x);
  Vec2 d{std::cos(angle), std::sin(angle)};
  Vec2 m{std::cos(angle + Engine::kPi / 2), std::sin(angle + Engine::kPi / 2)};
  float length = std::hypot(b.x - a.x, b.y - a.y);
  Vec2 s = Flat(a);
  Vec2 half = m * (width / 2);
  return {s - half, s + half, s + half + d * length, s - half + d * length};
}

void DrawingQuad::OnStart() {
  vertices.clear();
  lineMaterial = GetObject().GetEngine().GetGraphics().CreateMaterial("Unlit/Color");
  lineMaterial->SetMainColor(Engine::Color::Red());
}

void DrawingQuad::OnLateUpdate() {
  DrawSegments(GetObject().GetEngine().GetGraphics(), vertices, drawQuads, thickness, ColorOf(lineMaterial));
}

void DrawingDashed::OnStart() { vertices.clear(); }

void DrawingDashed::OnLateUpdate() {
  Engine::Graphics& g = GetObject().GetEngine().GetGraphics();
  if (vertices.size() < 2) return;
  if (!drawQuads || !drawDashed) {
    DrawSegments(g, vertices, drawQuads, thickness, ColorOf(lineMaterial));
    return;
  }
  for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
    Vec3 a = vertices[i], b = vertices[i + 1];
    float length = std::hypot(b.x - a.x, b.y - a.y);
    // A zero-length segment has no dashes; a gap of nothing would never advance.
    if (!(length > 0) || !(GAP > 0)) continue;
    Vec3 dir = Vec3(b.x - a.x, b.y - a.y, 0) / length;
    // GAP is measured from dash start to dash start, and progress is a fraction of the segment.
    // With length 0.2 and GAP 0.05 the step is 0.25: four dashes of 0.02, with 0.03 empty after
    // each.
    for (progress = 0; progress < 1; progress += GAP / length) {
      Vec3 start = a + (b - a) * progress;
      g.DrawScreenQuad(DrawingQuad::SegmentQuad(start, start + dir * dashLength, thickness),
                       ColorOf(lineMaterial));
    }
  }
}

}  // namespace Kelvarin::Utils
