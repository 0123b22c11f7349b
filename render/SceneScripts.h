#pragma once
// Small scripts of the authored scenes: objects that face the camera, an empty
// placeholder, and the line-drawing test scene's input forwarder, tap handlers and
// immediate-mode drawers. Drawer points are normalised screen coordinates: x and y from
// 0 (left, bottom) to 1 (right, top), z 0.
#include <array>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Math.h"

namespace Kelvarin::Utils {

using Engine::Vec2;
using Engine::Vec3;

class LookAtCamera : public Engine::Component {
 public:
  Engine::Handle<Engine::Camera> lookAtCamera;  // the main camera when none is authored
  bool lookOnlyOnAwake = false;

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

class LookAtScript : public Engine::Component {
 protected:
  void OnUpdate() override;
};

class TestCompression : public Engine::Component {};

// What the input forwarder tells, screen positions in pixels.
class InputHandler {
 public:
  virtual ~InputHandler() = default;
  virtual void HandleTouchDown(Vec2 position) = 0;
  virtual void HandleTouchMove(Vec2 position) = 0;
  virtual void HandleTouchUp(Vec2 position) = 0;
};

// Forwards the first touch, or the mouse without touches, to its object's handler.
class InputController : public Engine::Component {
 public:
  InputHandler* handler = nullptr;  // a component of the same object
  bool newClick = false;

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

class DrawingLine : public Engine::Component {
 public:
  std::vector<Vec3> vertices;
  std::shared_ptr<Engine::Material> lineMaterial;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;
};

class DrawingQuad : public Engine::Component {
 public:
  std::vector<Vec3> vertices;
  bool drawQuads = false;
  std::shared_ptr<Engine::Material> lineMaterial;
  float thickness = 0.01f;

  // The corners of the quad of width `width` along a segment.
  static std::array<Vec2, 4> SegmentQuad(Vec3 a, Vec3 b, float width);

 protected:
  void OnStart() override;
  void OnLateUpdate() override;
};

class DrawingDashed : public Engine::Component {
 public:
  std::vector<Vec3> vertices;
  bool drawQuads = false;
  bool drawDashed = false;
  std::shared_ptr<Engine::Material> lineMaterial;  // authored
  float thickness = 0.01f;
  float dashLength = 0.02f;
  float GAP = 0.05f;
  float progress = 0;

 protected:
  void OnStart() override;
  void OnLateUpdate() override;
};

// Taps of the line test: start, end, then a new start.
template <class Drawer>
class LineTapHandler : public Engine::Component, public InputHandler {
 public:
  Vec3 lineStart, lineEnd;
  Drawer* drawer = nullptr;

  void HandleTouchDown(Vec2 p) override;
  void HandleTouchMove(Vec2 p) override;
  void HandleTouchUp(Vec2) override {}

 protected:
  virtual bool AppendsOnMove() const = 0;
};

class LineTest : public LineTapHandler<DrawingLine> {
 protected:
  bool AppendsOnMove() const override { return false; }
};
class QuadTest : public LineTapHandler<DrawingQuad> {
 protected:
  bool AppendsOnMove() const override { return true; }
};
class DashedTest : public LineTapHandler<DrawingDashed> {
 protected:
  bool AppendsOnMove() const override { return true; }
};

}  // namespace Kelvarin::Utils
