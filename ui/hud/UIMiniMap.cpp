/*
 * Shows one painted picture of the world in two places, a corner map and a big map, and turns
 * pointer input on them into camera moves. Bind gives both pictures an image and a pointer
 * component; the pointer passes screen points to the minimap, which makes them fractions of the
 * picture and asks the painter for the map point. Both pictures take the painter's texture through
 * ShowTexture, which also forces the camera frame to be placed again. Taps move nothing until the
 * painter is initialized, which ShowBigMap brings about on its first successful opening.
 */
#include "ui/hud/UIMiniMap.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/Object.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;

namespace {

// Null when there is no party or the party has no user player; the painting methods then leave the
// pictures as they are.
const Game::Player* User() {
  const std::shared_ptr<Game::Party>& party = Game::Global::party;
  return party ? party->userPlayer.get() : nullptr;
}

// Where a screen point's ray meets the map's zero plane; nullopt when it never does.
std::optional<Engine::Vec3> OnMapPlane(const Engine::Camera& camera, Engine::Vec2 screen) {
  const Engine::Ray ray = camera.ScreenPointToRay(screen);
  // A level or rising ray has no plane below it to hit. The small margin also keeps the division
  // below away from a near-zero value, which would give a point enormously far off.
  if (ray.direction.y > -1e-4f) return std::nullopt;
  // Solves origin.y + t * direction.y = 0 for t. With an origin height of 20 and a direction.y of
  // -0.5, t is 40.
  return ray.GetPoint(-ray.origin.y / ray.direction.y);
}

}  // namespace

void UIMiniMap::Bind(Bindings& b) {
  Engine::Object* corner = b.Object("Corner/Map");
  Engine::Object* big = b.Object("BigMap/Map");
  frame_rect_ = b.Get<Ui::RectTransform>("Corner/Map/Frame");
  btnPlayerUnits_ = b.Get<Ui::Image>("BigMap/PlayerUnits");
  btnEnemyUnits_ = b.Get<Ui::Image>("BigMap/EnemyUnits");
  if (Engine::Object* panel = b.Object("BigMap")) bigMapPanel_ = Engine::ObjectHandle(panel);
  // The pointers keep a handle and look it up at each event, so an event that finds no minimap
  // does nothing.
  const Engine::Handle<UIMiniMap> self(this);
  // The two pictures show the painted texture; the layout only places them.
  for (auto [o, kind] : {std::pair{corner, MiniMapPointer::Kind::Corner}, std::pair{big, MiniMapPointer::Kind::BigMap}}) {
    // A layout that lacks one of the pictures still gets the other.
    if (!o) continue;
    Ui::RawImage& image = o->AddComponent<Ui::RawImage>();
    // Nothing shows until the world is first painted (an image without texture is white).
    image.SetColor({1, 1, 1, 0});
    MiniMapPointer& pointer = o->AddComponent<MiniMapPointer>();
    pointer.owner = self;
    pointer.kind = kind;
    (kind == MiniMapPointer::Kind::Corner ? miniMap_ : bigMap_) = Engine::Handle<Ui::RawImage>(&image);
  }
  if (Ui::Button* open = b.Get<Ui::Button>("Corner/Open").Get()) open->onClick.AddListener(*this, [this] { ShowBigMap(); });
  if (Ui::Button* close = b.Get<Ui::Button>("BigMap/Close").Get()) close->onClick.AddListener(*this, [this] { HideBigMap(); });
  if (Ui::Button* mine = b.Get<Ui::Button>("BigMap/PlayerUnits").Get())
    mine->onClick.AddListener(*this, [this] { ShowHidePlayerUnits(); });
  if (Ui::Button* enemy = b.Get<Ui::Button>("BigMap/EnemyUnits").Get())
    enemy->onClick.AddListener(*this, [this] { ShowHideEnemyUnits(); });
}

bool UIMiniMap::OnBack() {
  // Back closes the big map; the corner stays.
  if (!IsBigMapShown()) return false;
  HideBigMap();
  return true;
}

bool UIMiniMap::IsBigMapShown() const {
  // A missing panel counts as closed, so OnBack then leaves the press unhandled.
  const Engine::Object* panel = bigMapPanel_.Get();
  return panel && panel->ActiveSelf();
}

void UIMiniMap::ShowBigMap() {
  // InitBigMap gives up without painting when the grid or the user is missing. The painter then
  // stays uninitialized and the next opening tries again.
  if (!painter.IsInitialized()) InitBigMap();
  else UpdateBigMap();
  if (Engine::Object* panel = bigMapPanel_.Get()) panel->SetActive(true);
}

void UIMiniMap::HideBigMap() {
  if (Engine::Object* panel = bigMapPanel_.Get()) panel->SetActive(false);
}

void UIMiniMap::InitBigMap() {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Game::Player* user = User();
  if (!grid || !user) return;
  painter.Init(*grid, *user);
  ShowTexture();
}

void UIMiniMap::UpdateBigMap() {
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  const Game::Player* user = User();
  if (!grid || !user) return;
  painter.Update(*grid, *user);
  ShowTexture();
}

void UIMiniMap::ShowTexture() {
  for (const auto& h : {miniMap_, bigMap_})
    if (Ui::RawImage* image = h.Get()) {
      // Both images are given the same texture and the same part of it, so equal fractions on the
      // corner and the big map mean the same map point.
      image->SetTexture(painter.Texture());
      image->SetUvRect(painter.PaintedRect());
      // Undoes the zero alpha set in Bind once there is a picture to show.
      image->SetColor({1, 1, 1, painter.IsInitialized() ? 1.0f : 0.0f});
    }
  // No rig stands at 1e30, so the equality test in RefreshFrame fails and the frame is worked out
  // anew even if the camera has not moved.
  frameFrom_ = {1e30f, 0, 0};  // the picture changed: place the frame again
}

Engine::Vec2 UIMiniMap::FractionIn(const Ui::RectTransform& rect, Engine::Vec2 screen) {
  const Ui::Rect r = rect.ScreenRect();
  // A rectangle without size would divide by zero; the middle of the picture is the answer
  // instead.
  if (r.width <= 0 || r.height <= 0) return {0.5f, 0.5f};
  // With r.x 100 and r.width 200, a screen x of 150 gives 0.25, while 350 gives 1.25 and is
  // clamped to 1. A drag that leaves the picture thus goes on along its edge.
  return {std::clamp((screen.x - r.x) / r.width, 0.0f, 1.0f), std::clamp((screen.y - r.y) / r.height, 0.0f, 1.0f)};
}

void UIMiniMap::ClickOnBigMap(Engine::Vec2 screen) {
  Ui::RawImage* image = bigMap_.Get();
  Hex::HexMapCamera* camera = Hex::HexMapCamera::Instance();
  // Before the first painting there is no picture to relate a fraction to, so the tap is ignored
  // and the map stays open.
  if (!image || !camera || !painter.IsInitialized()) return;
  const Ui::RectTransform* rect = image->GetObject().GetComponent<Ui::RectTransform>();
  if (!rect) return;
  camera->MoveToPosition(painter.MapPointAt(FractionIn(*rect, screen)));
  HideBigMap();
}

// Works as ClickOnBigMap does but closes nothing, so the drag events that follow a press can keep
// calling it.
void UIMiniMap::MoveCameraFromMiniMap(Engine::Vec2 screen) {
  Ui::RawImage* image = miniMap_.Get();
  Hex::HexMapCamera* camera = Hex::HexMapCamera::Instance();
  if (!image || !camera || !painter.IsInitialized()) return;
  const Ui::RectTransform* rect = image->GetObject().GetComponent<Ui::RectTransform>();
  if (!rect) return;
  camera->MoveToPosition(painter.MapPointAt(FractionIn(*rect, screen)));
}

void UIMiniMap::ShowHidePlayerUnits() {
  // The flag has to change before UpdateBigMap, since that call paints the markers by it.
  painter.showPlayerUnits = !painter.showPlayerUnits;
  if (Ui::Image* b = btnPlayerUnits_.Get()) b->SetColor(painter.showPlayerUnits ? buttonEnabled : buttonDisabled);
  UpdateBigMap();
}

void UIMiniMap::ShowHideEnemyUnits() {
  painter.showEnemyUnits = !painter.showEnemyUnits;
  if (Ui::Image* b = btnEnemyUnits_.Get()) b->SetColor(painter.showEnemyUnits ? buttonEnabled : buttonDisabled);
  UpdateBigMap();
}

void UIMiniMap::OnLateUpdate() { RefreshFrame(); }

// The frame follows the camera: placed again only when the rig has moved or the
// picture changed.
void UIMiniMap::RefreshFrame() {
  Ui::RectTransform* frame = frame_rect_.Get();
  Hex::HexMapCamera* rig = Hex::HexMapCamera::Instance();
  if (!frame) return;
  const bool shown = rig && painter.IsInitialized();
  // Set before the unchanged-camera return below, so the frame's visibility is kept up even while
  // the rig stands still.
  frame->GetObject().SetActive(shown);
  if (!shown) return;
  const Engine::Vec3 at = rig->GetObject().GetTransform().Position();
  const float zoom = rig->zoom;
  // Exact comparison is enough: a resting rig yields the same numbers again, and any difference is
  // a reason to recompute.
  if (at == frameFrom_ && zoom == frameZoom_) return;
  frameFrom_ = at;
  frameZoom_ = zoom;
  Engine::Graphics& graphics = GetEngine().GetGraphics();
  const Engine::Camera* camera = graphics.MainCamera();
  const auto w = static_cast<float>(graphics.ScreenWidth()), h = static_cast<float>(graphics.ScreenHeight());
  // Starting from reversed extremes lets the first corner that hits the plane set both lo and hi.
  Engine::Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  bool any = false;
  // The view's four corners are projected onto the map and the frame is the box around the hits. A
  // corner that looks past the horizon has no hit and is left out.
  if (camera && w > 0 && h > 0)
    for (Engine::Vec2 corner : {Engine::Vec2{0, 0}, Engine::Vec2{w, 0}, Engine::Vec2{0, h}, Engine::Vec2{w, h}})
      if (std::optional<Engine::Vec3> p = OnMapPlane(*camera, corner)) {
        const Engine::Vec2 f = painter.FractionOf(*p);
        lo = {std::min(lo.x, f.x), std::min(lo.y, f.y)};
        hi = {std::max(hi.x, f.x), std::max(hi.y, f.y)};
        any = true;
      }
  // With no hit the frame shrinks to a point at the rig's own place.
  if (!any) lo = hi = painter.FractionOf(at);
  // Kept on the picture, so a view reaching past the map's edge shows its inner part.
  lo = {std::clamp(lo.x, 0.0f, 1.0f), std::clamp(lo.y, 0.0f, 1.0f)};
  hi = {std::clamp(hi.x, 0.0f, 1.0f), std::clamp(hi.y, 0.0f, 1.0f)};
  // The size is taken after clamping: lo.x -0.2 and hi.x 0.3 become 0 and 0.3, so the width is 0.3
  // and not 0.5.
  frame_ = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  // The fractions go straight into the anchors. With zero offset and zero size delta the frame
  // fills exactly the space between them and scales with the corner picture, its parent.
  frame->SetAnchorMin(lo);
  frame->SetAnchorMax(hi);
  frame->SetAnchoredPosition({0, 0});
  frame->SetSizeDelta({0, 0});
}

// The corner reacts to the press itself, so the camera moves before the pointer is released.
void MiniMapPointer::OnPointerDown(Ui::PointerEventData& e) {
  if (kind == Kind::Corner)
    if (UIMiniMap* m = owner.Get()) m->MoveCameraFromMiniMap(e.position);
}

void MiniMapPointer::OnDrag(Ui::PointerEventData& e) {
  if (kind == Kind::Corner)
    if (UIMiniMap* m = owner.Get()) m->MoveCameraFromMiniMap(e.position);
}

// The big map waits for a full click because its action closes the panel; presses and drags on it
// are ignored.
void MiniMapPointer::OnPointerClick(Ui::PointerEventData& e) {
  if (kind == Kind::BigMap)
    if (UIMiniMap* m = owner.Get()) m->ClickOnBigMap(e.position);
}

}  // namespace Kelvarin::UI
