#pragma once
// The camera rig of the game map: a root that pans over the map plane (x east, z north),
// a swivel below it that the zoom tilts, a stick below that the zoom pushes out, and the
// view camera below the stick. It glides or jumps to targets, keeps the visible frame of
// cell columns and rows, pans and zooms by touch, tells the map's taps which cell a tap
// or double tap landed on (`MapTapSlot`), and keeps the game's one unit selection,
// which every screen goes through (SelectUnit, UnSelectUnit). What a tap does is the
// interface's (ui/hud).
//
// The visible frame is an axis-aligned box of columns and rows: it does not follow the
// east-west wrap, and neither does the clamp of the rig's position.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Gestures.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/Slot.h"
#include "model/hex/HexGrid.h"
#include "render/CameraRig.h"
#include "world/MapPanelSlots.h"

namespace Kelvarin::Game {
class Unit;
}

namespace Kelvarin::Hex {

// What the map's taps do; the interface registers it. None registered: taps do nothing.
class MapTapSlot : public Engine::Upward<MapTapSlot, "MapTapSlot"> {
 public:
  virtual ~MapTapSlot() = default;
  // A tap: one finger, not over the interface, not started over it, no drag or pinch.
  virtual void CellTapped(HexCell& cell) = 0;
  // A double tap not over the interface.
  virtual void CellDoubleTapped(HexCell& cell) = 0;
  // A cell pointed at otherwise (a unit chosen from a list, or centred on): marked as a
  // tapped cell is, and nothing else done.
  virtual void MarkCell(HexCell& /*cell*/) {}
};

class HexMapCamera : public Engine::Component,
                     public CameraRig,
                     public Game::UnitSelectionSlot,
                     public Game::MapTouchSlot {
 public:
  // Distance between two cell centres in a row, and between two rows.
  static constexpr float kColumnStep = kRigColumnStep;
  static constexpr float kRowStep = kRigRowStep;

  HexMapCamera() : CameraRig({-250, -45, 90, 45, 400, 100}) {}
  // A glide ends once every velocity component is below this, in map units per second.
  static constexpr float kSettledSpeed = 0.2f;

  static HexMapCamera* Instance() { return instance_.Get(); }

  // ---- authored ----
  // The template of the marker under the selected unit; a plain object without one.
  std::string unitSelectorPrefab = "UnitSelector";
  Engine::Handle<HexGrid> grid;

  // ---- rig ----
  bool isMoving = false;
  float movingSpeed = 1;
  Engine::Vec3 movingDestination;
  float movingStartTime = 0;
  Engine::Vec3 movingVelocity;
  int xMinCell = 0, xMaxCell = 0, zMinCell = 0, zMaxCell = 0;
  Engine::Vec2 vecBottomLeftScreen, vecBottomCenterScreen, vecTopCenterScreen, vecTopRightScreen,
      vecMiddleLeftScreen, vecMiddleRightScreen;

  // ---- touch and selection ----
  Engine::Handle<Game::Unit> unitSelected;
  bool wasOnGUI = false;
  Engine::ObjectHandle unitSelector;

  // The critically damped step of `current` toward `target` over `deltaTime`, carrying
  // `velocity` from step to step; it never overshoots the target.
  static Engine::Vec3 SmoothDamp(Engine::Vec3 current, Engine::Vec3 target, Engine::Vec3& velocity,
                                 float smoothTime, float deltaTime);

  void AdjustZoom(float delta);
  void AdjustPosition(float xDelta, float zDelta);
  void AdjustRotation(float delta);
  Engine::Vec3 ClampPosition(Engine::Vec3 position) const;
  // The map point under a screen point, or the zero vector off the map.
  Engine::Vec3 GetWorldPoint(Engine::Vec2 screen) const;
  // The cell under a screen point; none off the map.
  HexCell* GetCell(Engine::Vec2 screen) const;
  // The unit whose drawn figure (its model and the cards over it) lies under a screen
  // point, the nearest to the view; none when no figure the user sees does.
  Game::Unit* GetUnitUnder(Engine::Vec2 screen) const;
  // The cell a tap names: a figure stands up from its cell and hides the ground behind
  // it, so a tap on it names the figure's cell; elsewhere the ground's.
  HexCell* GetTappedCell(Engine::Vec2 screen) const;

  void MoveToPosition(Engine::Vec3 position);
  void MoveToObject(const Engine::Object& target);
  void MoveToHexCell(const HexCell& cell);
  void MoveToObjectSlowly(const Engine::Object& target, float duration);
  void MoveToHexCellSlowly(const HexCell& cell, float duration);
  // Where the rig stands to centre the view on a map point.
  Engine::Vec3 CentringDestination(Engine::Vec3 target) const;

  void RefreshVisibleFrame();
  bool IsCellVisibleOnScreen(const HexCell& cell) const;
  void InitWindowFrame();
  // Pauses the rig's own frame work (glides, wheel, keys); touches go on.
  void SetLocked(bool locked) { SetEnabled(!locked); }
  void ValidatePosition() { AdjustPosition(0, 0); }

  void InitTouchInput();
  void ResetTouchInput() override;
  void OnTouchStart(const Engine::Gesture& g);
  void OnTouchDown(const Engine::Gesture& g);
  void OnPinch(const Engine::Gesture& g);
  void OnTouchUp(const Engine::Gesture& g);
  void OnDoubleTap(const Engine::Gesture& g);

  // Ignored while the input lock is set.
  void SelectUnit(Game::Unit& unit) override;
  void UnSelectUnit() override;
  Game::Unit* SelectedUnit() const override { return unitSelected.Get(); }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  Engine::Transform& Rig() const { return GetTransform(); }
  float DeltaTime() const;
  HexGrid* Grid() const;

  static inline Engine::Handle<HexMapCamera> instance_;
  std::vector<Engine::Gestures::SubscriptionId> subscriptions_;
};

}  // namespace Kelvarin::Hex
