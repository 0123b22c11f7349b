#pragma once
// The galaxy's camera rig: a root that pans over the galaxy plane (x, z), a swivel the
// zoom tilts, a stick the zoom pushes out, and the camera on the stick. Dragging pans,
// pinching and the wheel zoom, each pan and wheel zoom refreshes the chunk views for
// what the camera sees, and a tap selects the galaxy object under it.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Gestures.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/CameraRig.h"

namespace Kelvarin::Game::Space {

class SpaceObject;
class SpaceGrid;
class UISpaceObjectSelected;

class SpaceCamera : public Engine::Component, public Hex::CameraRig {
 public:
  SpaceCamera() : CameraRig({-4000, -600, 90, 45, 4000, 400}) {}

  static constexpr float kSettledSpeed = 0.2f;
  // Taps select what stands on this physics layer.
  static constexpr int kObjectLayer = 12;
  static constexpr float kTapRayLength = 10000;

  static SpaceCamera* Instance() { return instance_.Get(); }

  // ---- settings ----
  Engine::ObjectHandle spaceObjectSelector;  // the marker, inactive until a selection
  Engine::Handle<UISpaceObjectSelected> uiSpaceObjectSelected;
  std::shared_ptr<SpaceObject> spaceObjectSelected;
  Engine::Handle<SpaceGrid> grid;

  // ---- rig ----
  bool isMoving = false;
  float movingSpeed = 1;
  Engine::Vec3 movingDestination;
  float movingStartTime = 0;
  Engine::Vec3 movingVelocity;
  bool wasOnGUI = false;
  float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  Engine::Vec2 vecBottomLeftScreen, vecBottomCenterScreen, vecBottomRightScreen, vecTopLeftScreen, vecTopCenterScreen,
      vecTopRightScreen, vecMiddleLeftScreen, vecMiddleRightScreen;
  // How often a touch release asked for the assets no chunk refers to any more to go.
  int assetUnloadRequests = 0;

  void SetLocked(bool locked) { SetEnabled(!locked); }
  void AdjustZoom(float delta);
  void AdjustPosition(float xDelta, float zDelta);
  void ValidatePosition() { AdjustPosition(0, 0); }
  void AdjustRotation(float delta);
  Engine::Vec3 ClampPosition(Engine::Vec3 position) const;
  void SetCapping(float x1, float y1, float x2, float y2);
  void MoveToPosition(Engine::Vec3 position);
  void MoveToObject(const Engine::Object& target);
  void MoveToObjectSlowly(const Engine::Object& target, float speed);

  Engine::Vec3 GetWorldPoint(Engine::Vec2 screenPoint) const;
  void GetVisibleFrame(Engine::Vec3& bottomLeft, Engine::Vec3& topLeft, Engine::Vec3& bottomRight,
                       Engine::Vec3& topRight) const;
  void RefreshChunks();
  void SelectSpaceObject(const std::shared_ptr<SpaceObject>& obj);
  // Fixes the screen's corner points from the main camera's size.
  void InitWindowFrame();

  void InitTouchInput();
  void ResetTouchInput();
  void OnTouchStart(const Engine::Gesture& g);
  void OnTouchDown(const Engine::Gesture& g);
  void OnPinch(const Engine::Gesture& g);
  void OnTouchUp(const Engine::Gesture& g);
  void OnDoubleTap(const Engine::Gesture&) {}
  void OnLongTap(const Engine::Gesture&) {}

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  Engine::Transform& Rig() const { return GetTransform(); }
  float DeltaTime() const;
  Engine::Vec3 Destination(const Engine::Object& target) const;
  SpaceGrid* Grid() const;

  static inline Engine::Handle<SpaceCamera> instance_;
  std::vector<Engine::Gestures::SubscriptionId> subscriptions_;
};

}  // namespace Kelvarin::Game::Space
