#pragma once
// The map editor's camera rig (root, swivel, stick, view camera, as the game's) and its
// touch input: with no tool chosen a touch pans the view and a pinch zooms it; with a
// biome or a feature chosen in the editor (Hex::HexMapEditor) a stroke paints it on the
// cells under the finger with the editor's brush. Keyboard axes pan and the wheel zooms.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Gestures.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "model/hex/HexGrid.h"
#include "render/CameraRig.h"

namespace Kelvarin::Hex {

class HexCell;
class HexMapEditor;

class HexMapEditorCamera : public Engine::Component, public CameraRig {
 public:
  static constexpr float kColumnStep = kRigColumnStep;
  static constexpr float kRowStep = kRigRowStep;

  HexMapEditorCamera() : CameraRig({-700, -90, 90, 45, 900, 150}) {}

  static HexMapEditorCamera* Instance() { return instance_.Get(); }
  // Pauses the rig's frame work (wheel and keys); touches go on.
  static void SetLocked(bool locked) {
    if (HexMapEditorCamera* c = Instance()) c->SetEnabled(!locked);
  }
  static void ValidatePosition() {
    if (HexMapEditorCamera* c = Instance()) c->AdjustPosition(0, 0);
  }

  // ---- authored ----
  Engine::Handle<HexGrid> grid;
  Engine::Handle<HexMapEditor> editor;
  // The picture of a starting point on the editor's map.
  std::string houseIcon = "Icons/Cities/Ancient0";

  // ---- stroke ----
  HexCell* lastCellSelected = nullptr;  // valid for the current stroke only

  void AdjustZoom(float delta);
  void AdjustPosition(float xDelta, float zDelta);
  void AdjustRotation(float delta);
  Engine::Vec3 ClampPosition(Engine::Vec3 position) const;
  Engine::Vec3 GetWorldPoint(Engine::Vec2 screen) const;
  HexCell* GetCell(Engine::Vec2 screen) const;
  // Over the middle of the grid, as a new map opens.
  void CentreOnMap();

  void InitTouchInput();
  void ResetTouchInput();
  void OnTouchStart(const Engine::Gesture& g);
  void OnTouchDown(const Engine::Gesture& g);
  void OnTouchUp(const Engine::Gesture& g);
  void OnPinch(const Engine::Gesture& g);

 protected:
  void OnCreate() override;
  void OnEnable() override { instance_ = this; }
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  HexGrid* Grid() const { return grid ? grid.Get() : HexGrid::Instance(); }
  float DeltaTime() const;
  HexMapEditor* Editor() const;
  void ApplyFeature(HexCell& cell);

  static inline Engine::Handle<HexMapEditorCamera> instance_;
  std::vector<Engine::Gestures::SubscriptionId> subscriptions_;
};

// The editor's rig over the grid with its view as the scene's main camera, zoomed out.
HexMapEditorCamera& CreateMapEditorCamera(Engine::Engine& engine, HexGrid& grid);

}  // namespace Kelvarin::Hex
