// What a tap on the map points at: a unit's figure before the ground behind it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/units/Unit.h"
#include "render/FogOfWar.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::Hex {

using Engine::Vec2;

namespace {

// Where the ray enters the box, or nothing when it misses it (slab test).
std::optional<float> Enters(const Engine::Ray& ray, const Engine::Bounds& box) {
  const Engine::Vec3 lo = box.Min(), hi = box.Max();
  // Starting near at 0 rejects boxes wholly behind the ray and returns 0 when the ray starts
  // inside.
  float near = 0, far = std::numeric_limits<float>::max();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to this pair of faces would divide by almost zero; it can hit only if its
    // origin already lies between them.
    if (std::abs(d[axis]) < 1e-8f) {
      if (o[axis] < l[axis] || o[axis] > h[axis]) return std::nullopt;
      continue;
    }
    float t0 = (l[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
    // A negative direction meets the far face first: from y 10 going down to a box from 0 to 4,
    // the pair 10 and 6 becomes 6 and 10.
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return std::nullopt;
  }
  return near;
}

// Where the ray enters the nearest drawn piece of the figure under `root`.
std::optional<float> EntersFigure(const Engine::Ray& ray, const Engine::Object& root) {
  // Tests bounding boxes, not triangles, so a tap in a gap inside a piece's box still counts.
  std::optional<float> best;
  for (const Engine::Renderer* r : root.GetComponentsInChildren<Engine::Renderer>()) {
    if (!r->Enabled() || !r->DrawnMesh()) continue;
    if (std::optional<float> t = Enters(ray, r->WorldBounds()); t && (!best || *t < *best)) best = t;
  }
  return best;
}

}  // namespace

// Checks the units of all players and keeps the one whose figure the ray enters first; null when
// there is no camera, party or hit.
Game::Unit* HexMapCamera::GetUnitUnder(Vec2 screen) const {
  Engine::Engine& engine = GetObject().GetEngine();
  const Engine::Camera* camera = engine.GetGraphics().MainCamera();
  const Game::Party* party = Game::Global::party.get();
  if (!camera || !party) return nullptr;
  const Engine::Ray ray = camera->ScreenPointToRay(screen);
  Game::Unit* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const auto& player : party->players) {
    if (!player) continue;
    for (const auto& h : player->units) {
      Game::Unit* unit = h.Get();
      if (!unit || !unit->mainObject || !unit->mainObject->ActiveInHierarchy()) continue;
      // What the fog hides cannot be pointed at.
      if (!UserHasSeen(unit->Location())) continue;
      // Being strict, the comparison leaves the earlier unit in place on a tie.
      if (std::optional<float> t = EntersFigure(ray, *unit->mainObject); t && *t < best) {
        best = *t;
        nearest = unit;
      }
    }
  }
  return nearest;
}

// A tall figure can cover the ground of the cell behind it, so its own cell wins. A unit without a
// location falls through to the ground test.
HexCell* HexMapCamera::GetTappedCell(Vec2 screen) const {
  if (Game::Unit* unit = GetUnitUnder(screen))
    if (HexCell* cell = unit->Location()) return cell;
  return GetCell(screen);
}

}  // namespace Kelvarin::Hex
