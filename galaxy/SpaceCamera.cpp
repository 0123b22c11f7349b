/*
 * Moves the galaxy's camera rig and turns touches into drags, zooms and selections. Screen points
 * become world points by rays cast through the main camera, and the four screen corners cast this
 * way tell the grid which part of the galaxy to refresh. Positions set here pass through
 * ClampPosition, whose limits SetCapping widens. MoveToObjectSlowly only sets up a move that
 * OnUpdate then advances; a drag or a direct move ends it. The touch handlers share flags that
 * last from a touch's start to its end.
 */
#include "galaxy/SpaceCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "galaxy/GalaxyPanels.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceGridChunk.h"
#include "galaxy/SpaceRecords.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::Game::Space {

using Engine::GestureKind;
using Engine::Vec2;
using Engine::Vec3;

void SpaceCamera::OnCreate() {
  instance_ = this;
  FindRigParts(GetObject());
  InitWindowFrame();
  InitTouchInput();
}

// The drawing backend tells the screen's size with its first frame; corners taken before
// would lie off the screen and their rays miss the galaxy.
void SpaceCamera::OnStart() { InitWindowFrame(); }

// The subscribed handlers hold a bare pointer to this camera, so they must go before it does.
void SpaceCamera::OnDestroy() { ResetTouchInput(); }

// Takes the corners and edge middles in pixels from the bottom left: a 1920 by 1080 view puts the
// middle right at 1920, 540. They stay as taken until the next call, and without a main camera the
// old values remain.
void SpaceCamera::InitWindowFrame() {
  const Engine::Camera* camera = GetObject().GetEngine().GetGraphics().MainCamera();
  if (!camera) return;
  const auto w = static_cast<float>(camera->PixelWidth()), h = static_cast<float>(camera->PixelHeight());
  vecBottomLeftScreen = {0, 0};
  vecBottomCenterScreen = {w / 2, 0};
  vecBottomRightScreen = {w, 0};
  vecTopLeftScreen = {0, h};
  vecTopCenterScreen = {w / 2, h};
  vecTopRightScreen = {w, h};
  vecMiddleLeftScreen = {0, h / 2};
  vecMiddleRightScreen = {w, h / 2};
}

float SpaceCamera::DeltaTime() const { return static_cast<float>(GetObject().GetEngine().Time().deltaTime); }

SpaceGrid* SpaceCamera::Grid() const { return grid ? grid.Get() : SpaceGrid::Instance(); }

void SpaceCamera::OnUpdate() {
  Engine::Engine& engine = GetObject().GetEngine();
  if (isMoving) {
    // The velocity carries over from frame to frame, and movingSpeed serves as the smoothing time,
    // so a larger value gives a slower move.
    const Vec3 next = Hex::HexMapCamera::SmoothDamp(Rig().Position(), movingDestination, movingVelocity, movingSpeed,
                                                    DeltaTime());
    auto settled = [](float v) { return v > -kSettledSpeed && v < kSettledSpeed; };
    // A move also starts with little velocity, so low speed alone would end it at once. With
    // movingSpeed 2 it runs for at least two seconds, then stops when all three axes have settled.
    if (engine.Time().time - movingStartTime >= movingSpeed && settled(movingVelocity.x) && settled(movingVelocity.y) &&
        settled(movingVelocity.z))
      isMoving = false;
    Rig().SetLocalPosition(ClampPosition(next));
    // The wheel is not read while a slow move runs.
    return;
  }
  const float wheel = engine.GetInput().GetAxis("Mouse ScrollWheel");
  if (wheel != 0) {
    AdjustZoom(wheel);
    // Must follow the zoom, since the corner rays have to be cast from the new view.
    RefreshChunks();
  }
}

void SpaceCamera::AdjustZoom(float delta) { ZoomRig(delta); }

void SpaceCamera::AdjustPosition(float xDelta, float zDelta) {
  Rig().SetLocalPosition(ClampPosition(PanTarget(Rig(), xDelta, zDelta, DeltaTime())));
}

void SpaceCamera::AdjustRotation(float delta) { TurnRig(Rig(), delta, DeltaTime()); }

// The y limits bound world z, and the height passes unchanged. std::clamp requires its low bound
// not to exceed its high one, so limits still in reverse order collapse to the minimum: with xMin
// 10 and xMax 0, every x becomes 10.
Vec3 SpaceCamera::ClampPosition(Vec3 p) const {
  return {std::clamp(p.x, xMin, std::max(xMin, xMax)), p.y, std::clamp(p.z, yMin, std::max(yMin, yMax))};
}

void SpaceCamera::SetCapping(float x1, float y1, float x2, float y2) {
  // The minimum only moves outward, and no further than 0: from 100, an x1 of 40 gives 40, 200
  // leaves 100, and -30 gives 0.
  xMin = std::max(0.0f, std::min(xMin, x1));
  yMin = std::max(0.0f, std::min(yMin, y1));
  // Held to the galaxy plane's world extent, so the far columns and rows can be reached.
  xMax = std::min(static_cast<float>(kWorldMaxX), std::max(xMax, x2));
  yMax = std::min(static_cast<float>(kWorldMaxZ), std::max(yMax, y2));
}

Vec3 SpaceCamera::Destination(const Engine::Object& target) const {
  const Vec3 t = target.GetTransform().Position();
  const Vec3 rig = Rig().Position();
  const float pitch = Rig().EulerAngles().x;
  // Keeps the rig's height and stands it back along z, so that the tilted view meets the target at
  // ground level. At height 100, a pitch of 45 puts it 100 behind the target, 60 about 58, and 90
  // straight above.
  return {t.x, rig.y, t.z - rig.y * std::tan((90 - pitch) * 0.017453292f)};
}

void SpaceCamera::MoveToPosition(Vec3 position) {
  // A slow move left running would pull the rig away again on the next update.
  isMoving = false;
  Rig().SetLocalPosition(ClampPosition(position));
}

void SpaceCamera::MoveToObject(const Engine::Object& target) {
  isMoving = false;
  movingDestination = Destination(target);
  Rig().SetLocalPosition(ClampPosition(movingDestination));
}

void SpaceCamera::MoveToObjectSlowly(const Engine::Object& target, float speed) {
  // The target's position is read once, here; if it moves later, the rig still goes to the old
  // place.
  movingDestination = Destination(target);
  movingStartTime = static_cast<float>(GetObject().GetEngine().Time().time);
  movingSpeed = speed;
  isMoving = true;
}

// The zero point stands for a miss or a missing camera. The touch handlers test for it, so a real
// hit exactly at the origin counts as a miss too.
Vec3 SpaceCamera::GetWorldPoint(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  if (!camera) return Vec3::Zero();
  Engine::RaycastHit hit;
  if (!engine.GetPhysics().Raycast(camera->ScreenPointToRay(screen), hit)) return Vec3::Zero();
  return hit.point;
}

void SpaceCamera::GetVisibleFrame(Vec3& bottomLeft, Vec3& topLeft, Vec3& bottomRight, Vec3& topRight) const {
  bottomLeft = GetWorldPoint(vecBottomLeftScreen);
  topRight = GetWorldPoint(vecTopRightScreen);
  topLeft = GetWorldPoint(vecTopLeftScreen);
  bottomRight = GetWorldPoint(vecBottomRightScreen);
}

void SpaceCamera::RefreshChunks() {
  SpaceGrid* g = Grid();
  if (!g) return;
  Vec3 bl, tl, br, tr;
  GetVisibleFrame(bl, tl, br, tr);
  g->RefreshObjects(bl, tl, br, tr);
}

void SpaceCamera::SelectSpaceObject(const std::shared_ptr<SpaceObject>& obj) {
  if (!obj) return;
  Engine::Object* shown = obj->sceneObject.Get();
  // An object with nothing in the scene cannot be marked, so the earlier selection and marker
  // stay.
  if (!shown) return;
  // Placed before the panel's Show activates it, so the marker appears at the new object.
  if (Engine::Object* marker = spaceObjectSelector.Get()) marker->GetTransform().SetPosition(shown->GetTransform().Position());
  if (UISpaceObjectSelected* panel = uiSpaceObjectSelected.Get()) panel->Show(obj);
  spaceObjectSelected = obj;
}

// ---- touches ----

void SpaceCamera::InitTouchInput() {
  // Dropping earlier subscriptions first keeps a repeated call from handling each gesture twice.
  ResetTouchInput();
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  auto add = [&](GestureKind kind, void (SpaceCamera::*handler)(const Engine::Gesture&)) {
    subscriptions_.push_back(gestures.Subscribe(kind, [this, handler](const Engine::Gesture& g) { (this->*handler)(g); }, this));
  };
  add(GestureKind::TouchStart, &SpaceCamera::OnTouchStart);
  add(GestureKind::TouchDown, &SpaceCamera::OnTouchDown);
  add(GestureKind::Pinch, &SpaceCamera::OnPinch);
  add(GestureKind::TouchUp, &SpaceCamera::OnTouchUp);
  add(GestureKind::DoubleTap, &SpaceCamera::OnDoubleTap);
}

void SpaceCamera::ResetTouchInput() {
  Engine::Gestures& gestures = GetObject().GetEngine().GetInput().GetGestures();
  for (auto id : subscriptions_) gestures.Unsubscribe(id);
  subscriptions_.clear();
}

void SpaceCamera::OnTouchStart(const Engine::Gesture& g) {
  isDraging = false;
  world_startPoint = GetWorldPoint(g.position);
  if (world_startPoint == Vec3::Zero()) {
    canDrag = false;
  } else if (g.overUi) {
    canDrag = false;
    // Remembered until the touch ends, so a finger that slides off a panel before lifting does not
    // select what lies beneath.
    wasOnGUI = true;
  } else {
    canDrag = true;
    wasOnGUI = false;
  }
}

void SpaceCamera::OnTouchDown(const Engine::Gesture& g) {
  if (g.fingerCount != 1 || !canDrag) return;
  const Vec2 d = g.deltaPosition;
  if (!DragMoves(d)) return;
  // Ends a slow move even when the finger rests still, so the two do not compete for the rig.
  isMoving = false;
  if (d.x == 0 && d.y == 0) return;
  const Vec3 under = GetWorldPoint(g.position);
  // Off the plane there is no point to hold under the finger; measured from the zero
  // point the step would throw the view toward the galaxy's corner.
  if (under == Vec3::Zero()) return;
  Rig().SetLocalPosition(ClampPosition(DragTarget(Rig().Position(), under)));
  RefreshChunks();
}

void SpaceCamera::OnPinch(const Engine::Gesture& g) { PinchZoom(g.pinchDelta); }

void SpaceCamera::OnTouchUp(const Engine::Gesture& g) {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  // Copied before it is cleared, as the tap test below still needs it.
  const bool dragged = isDraging;
  isDraging = false;
  // A drag selects nothing.
  if (!dragged && g.fingerCount == 1 && !g.overUi && !wasOnGUI && camera) {
    Engine::RaycastHit hit;
    // The mask leaves only the object layer, which the star and scout models are put on, so the
    // galaxy plane is never what a tap hits.
    if (engine.GetPhysics().Raycast(camera->ScreenPointToRay(g.position), hit, kTapRayLength, 1u << kObjectLayer) &&
        hit.collider) {
      Engine::Object& o = hit.collider->GetObject();
      // Ships carry this component and name their object directly. A star's model has none, so the
      // point hit is looked up in the grid and the object of that place is taken.
      if (auto* b = o.GetComponent<SpaceObjectBehaviour>()) {
        if (b->spaceObject) {
          const Place* p = b->spaceObject->place;
          engine.GetLog().Info(std::string("Selected SpaceObject ") +
                               std::string(EnumName(b->spaceObject->objectType)) + " at: " +
                               std::to_string(p ? p->xPos : 0) + " / " + std::to_string(p ? p->zPos : 0));
          SelectSpaceObject(b->spaceObject);
        }
      } else if (SpaceGrid* grid = Grid()) {
        if (Place* place = grid->GetPlace(hit.point); place && place->spaceObject) SelectSpaceObject(place->spaceObject);
      }
    }
  }
  wasOnGUI = false;
  // Every gesture's end, a drag's too (the drag is what destroys chunks), asks once for
  // what the chunks destroyed during it no longer need.
  if (SpaceGrid* grid = Grid(); grid && grid->chunkDestroyed.load() > 0) {
    // However many chunks were destroyed, say seven, they add a single request.
    grid->chunkDestroyed = 0;
    ++assetUnloadRequests;
  }
}

}  // namespace Kelvarin::Game::Space
