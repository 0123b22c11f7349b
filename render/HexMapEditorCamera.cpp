/*
 * Drives the map editor's camera and turns touches into brush strokes. At the start of a touch
 * OnTouchStart chooses between panning, when no tool is selected, and painting, and canDrag
 * carries that choice to OnTouchDown. While painting, lastCellSelected links one touch event to
 * the next, so that a feature is applied once per cell entered and is given the cell the stroke
 * came from. CreateMapEditorCamera builds the objects the rig steers and places it over the middle
 * of the map.
 */
#include "render/HexMapEditorCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "generator/HexMapEditor.h"
#include "model/hex/HexCell.h"
#include "model/enums/MapEnums.h"

namespace Kelvarin::Hex {

using Engine::GestureKind;
using Engine::Vec2;
using Engine::Vec3;
using Feature = HexMapEditor::FeatureEnum;

void HexMapEditorCamera::OnCreate() {
  instance_ = this;
  FindRigParts(GetObject());
  InitTouchInput();
}

void HexMapEditorCamera::OnDestroy() {
  ResetTouchInput();
  // Another camera may have become the instance since; only this one's own registration is
  // cleared.
  if (instance_.Get() == this) instance_.Reset();
}

// An editor set on the camera takes precedence over the global one, and the result may still be
// null, which the callers check.
HexMapEditor* HexMapEditorCamera::Editor() const { return editor ? editor.Get() : HexMapEditor::Instance(); }

void HexMapEditorCamera::OnUpdate() {
  const Engine::Input& input = GetObject().GetEngine().GetInput();
  if (float wheel = input.GetAxis("Mouse ScrollWheel"); wheel != 0) AdjustZoom(wheel);
  float h = input.GetAxis("Horizontal"), v = input.GetAxis("Vertical");
  if (h != 0 || v != 0) AdjustPosition(h, v);
}

float HexMapEditorCamera::DeltaTime() const { return static_cast<float>(GetObject().GetEngine().Time().deltaTime); }

void HexMapEditorCamera::AdjustZoom(float delta) { ZoomRig(delta); }

void HexMapEditorCamera::AdjustPosition(float xDelta, float zDelta) {
  GetTransform().SetLocalPosition(ClampPosition(PanTarget(GetTransform(), xDelta, zDelta, DeltaTime())));
}

void HexMapEditorCamera::AdjustRotation(float delta) { TurnRig(GetTransform(), delta, DeltaTime()); }

Vec3 HexMapEditorCamera::ClampPosition(Vec3 p) const { return ClampToMap(p, Grid()); }

void HexMapEditorCamera::CentreOnMap() {
  const HexGrid* g = Grid();
  if (!g) return;
  // Alternate rows are shifted by half a column, so centres span the column count less a half: 20
  // columns put the middle at 9.75 column steps. Rows have no such shift, and 15 of them give 7
  // row steps.
  GetTransform().SetLocalPosition(ClampPosition({(static_cast<float>(g->cellCountX) - 0.5f) * kColumnStep * 0.5f, 0,
                                                 static_cast<float>(g->cellCountZ - 1) * kRowStep * 0.5f}));
}

Vec3 HexMapEditorCamera::GetWorldPoint(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  if (!camera) return Vec3::Zero();
  Engine::RaycastHit hit;
  if (!engine.GetPhysics().Raycast(camera->ScreenPointToRay(screen), hit)) return Vec3::Zero();
  return hit.point;
}

HexCell* HexMapEditorCamera::GetCell(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  HexGrid* g = Grid();
  // An empty grid is turned away before the ray is cast, as a hit would have no cell to look up.
  if (!camera || !g || g->cells.empty()) return nullptr;
  Engine::RaycastHit hit;
  if (!engine.GetPhysics().Raycast(camera->ScreenPointToRay(screen), hit)) return nullptr;
  return g->GetCell(hit.point);
}

void HexMapEditorCamera::InitTouchInput() {
  // Starting from no subscriptions means a second call does not double the brush strokes.
  ResetTouchInput();
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  auto add = [&](GestureKind kind, void (HexMapEditorCamera::*handler)(const Engine::Gesture&)) {
    subscriptions_.push_back(gestures.Subscribe(
        kind,
        [this, handler](const Engine::Gesture& g) { (this->*handler)(g); }, this));
  };
  add(GestureKind::TouchStart, &HexMapEditorCamera::OnTouchStart);
  add(GestureKind::TouchDown, &HexMapEditorCamera::OnTouchDown);
  add(GestureKind::TouchUp, &HexMapEditorCamera::OnTouchUp);
  add(GestureKind::Pinch, &HexMapEditorCamera::OnPinch);
}

void HexMapEditorCamera::ResetTouchInput() {
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  for (auto id : subscriptions_) gestures.Unsubscribe(id);
  subscriptions_.clear();
}

void HexMapEditorCamera::ApplyFeature(HexCell& cell) {
  HexMapEditor* e = Editor();
  if (!e) return;
  if (e->featureSelected == Feature::Clean)
    e->RemoveAllFeaturesOnCells(&cell);
  else if (e->featureSelected != Feature::Nothing)
    e->SetFeatures(&cell, e->featureSelected, lastCellSelected);
}

void HexMapEditorCamera::OnTouchStart(const Engine::Gesture& g) {
  isDraging = false;
  world_startPoint = GetWorldPoint(g.position);
  HexMapEditor* e = Editor();
  if (world_startPoint == Vec3::Zero() || g.overUi) {
    canDrag = false;
    // Forgetting the cell keeps a later stroke from joining its first feature to a cell of this
    // one.
    lastCellSelected = nullptr;
    return;
  }
  if (!e || !e->ToolSelected()) {
    canDrag = true;
    return;
  }
  // Painting: the stroke starts here and never pans.
  canDrag = false;
  // A stroke starts with one finger only, so a two-finger press does not paint.
  if (g.fingerCount != 1) return;
  HexCell* cell = GetCell(g.position);
  // Remembered before painting, so that OnTouchDown does not apply the same feature to the first
  // cell again while the finger rests on it.
  lastCellSelected = cell;
  if (!cell) return;
  if (e->biomeSelected) e->UpdateCells(cell, *e->biomeSelected);
  e->UpdateHeights(cell);
  // A river is left out because it needs the cell it comes from, and the first cell has none; it
  // starts once the finger enters a second cell. Other features are placed at once, with no
  // previous cell.
  if (e->featureSelected == Feature::Clean)
    e->RemoveAllFeaturesOnCells(cell);
  else if (e->featureSelected != Feature::Nothing && e->featureSelected != Feature::River)
    e->SetFeatures(cell, e->featureSelected, nullptr);
}

void HexMapEditorCamera::OnTouchDown(const Engine::Gesture& g) {
  if (g.fingerCount != 1) return;
  // Panning and painting exclude each other for the whole touch, so this branch always returns
  // before the brush code.
  if (canDrag) {
    if (!DragMoves(g.deltaPosition)) return;
    Vec3 under = GetWorldPoint(g.position);
    // Off the map there is no point to hold under the finger.
    if (under == Vec3::Zero()) return;
    GetTransform().SetLocalPosition(ClampPosition(DragTarget(GetTransform().LocalPosition(), under)));
    return;
  }
  // A stroke begun over the interface or off the map paints nothing.
  if (g.overUi || g.startedOverUi || isDraging) return;
  HexMapEditor* e = Editor();
  if (!e) return;
  HexCell* cell = GetCell(g.position);
  // Features come before the biome and height steps, which overwrite lastCellSelected and would
  // hide that a new cell was entered. Moving from A to B applies the feature to B with A as the
  // previous cell; staying on B applies nothing more.
  if (e->featureSelected != Feature::Nothing && cell && cell != lastCellSelected) {
    ApplyFeature(*cell);
    lastCellSelected = cell;
  }
  // Unlike features, the biome is painted on each event, even within one cell.
  if (e->biomeSelected && cell) {
    lastCellSelected = cell;
    e->UpdateCells(cell, *e->biomeSelected);
  }
  // Heights are likewise set again on each event, once either an elevation or a water level is
  // chosen.
  if (cell && (e->elevationSelected || e->waterLevelSelected)) {
    lastCellSelected = cell;
    e->UpdateHeights(cell);
  }
}

void HexMapEditorCamera::OnTouchUp(const Engine::Gesture&) {
  isDraging = false;
  // A stroke's cells are valid only while it lasts.
  lastCellSelected = nullptr;
}

void HexMapEditorCamera::OnPinch(const Engine::Gesture& g) { PinchZoom(g.pinchDelta); }

// Builds the chain of root, swivel, stick and view camera, each a child of the one before, so that
// moving or turning the root carries the view along. The engine owns the objects; the caller gets
// a reference to the rig.
HexMapEditorCamera& CreateMapEditorCamera(Engine::Engine& engine, HexGrid& grid) {
  Engine::Object& root = engine.CreateObject("Map Editor Camera");
  Engine::Object& swivel = engine.CreateObject("Swivel", &root);
  Engine::Object& stick = engine.CreateObject("Stick", &swivel);
  Engine::Camera& view = engine.CreateObject("Main Camera", &stick).AddComponent<Engine::Camera>();
  view.nearClip = 2;
  view.farClip = 4000;
  view.depth = -1;
  view.backgroundColor = {0.10f, 0.30f, 0.55f, 1};
  HexMapEditorCamera& rig = root.AddComponent<HexMapEditorCamera>();
  // Set before CentreOnMap, which leaves the rig where it is when it finds no grid.
  rig.grid = &grid;
  // Inside a scene's builder the rig's own start comes later; the zoom needs its parts now.
  rig.swivel = Engine::ObjectHandle(swivel);
  rig.stick = Engine::ObjectHandle(stick);
  rig.AdjustZoom(-0.6f);
  rig.CentreOnMap();
  return rig;
}

}  // namespace Kelvarin::Hex
