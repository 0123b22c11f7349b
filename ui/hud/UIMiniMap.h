#pragma once

// The minimap in the map's lower left corner and the big map, the component's own panel:
// both show the explored world as MiniMapPainter paints it. The corner picture carries a
// frame around what the camera sees; a tap or a drag on it moves the camera there. The
// big map opens from the corner's button, paints the world again (with the unit markers
// its two toggles turn on), and a tap on it moves the camera and closes it.

#include <optional>

#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Events.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/MiniMapPainter.h"

namespace Kelvarin::UI {

class UIMiniMap : public UIScreen {
 public:
  MiniMapPainter painter;
  Engine::Color buttonEnabled{0.18f, 0.49f, 0.2f, 1};
  Engine::Color buttonDisabled{0.33f, 0.36f, 0.4f, 1};

  void Bind(Bindings& b) override;
  bool OnBack() override;

  // The big map: built on the first opening, painted again on later ones.
  void ShowBigMap();
  void HideBigMap();
  bool IsBigMapShown() const;
  void InitBigMap();
  void UpdateBigMap();
  // A tap at a screen point on the big map: the camera goes there and the map closes.
  void ClickOnBigMap(Engine::Vec2 screen);
  // A tap or a drag on the corner picture: the camera goes there.
  void MoveCameraFromMiniMap(Engine::Vec2 screen);
  void ShowHidePlayerUnits();
  void ShowHideEnemyUnits();

  // The frame around the camera's view, as fractions of the corner picture.
  Engine::Ui::Rect ViewFrame() const { return frame_; }

 protected:
  void OnLateUpdate() override;

 private:
  // The map point under a screen point over a picture.
  static Engine::Vec2 FractionIn(const Engine::Ui::RectTransform& rect, Engine::Vec2 screen);
  void ShowTexture();
  void RefreshFrame();

  Engine::Handle<Engine::Ui::RawImage> miniMap_, bigMap_;
  Engine::Handle<Engine::Ui::RectTransform> frame_rect_;
  Engine::Handle<Engine::Ui::Image> btnPlayerUnits_, btnEnemyUnits_;
  Engine::ObjectHandle bigMapPanel_;
  Engine::Ui::Rect frame_{0, 0, 0, 0};
  Engine::Vec3 frameFrom_{1e30f, 0, 0};
  float frameZoom_ = -1;
};

// Turns the pointer's presses and drags on a picture into calls of its minimap.
class MiniMapPointer : public Engine::Component,
                       public Engine::Ui::PointerDownHandler,
                       public Engine::Ui::DragHandler,
                       public Engine::Ui::PointerClickHandler {
 public:
  enum class Kind { Corner, BigMap };
  Engine::Handle<UIMiniMap> owner;
  Kind kind = Kind::Corner;
  void OnPointerDown(Engine::Ui::PointerEventData& e) override;
  void OnDrag(Engine::Ui::PointerEventData& e) override;
  void OnPointerClick(Engine::Ui::PointerEventData& e) override;
};

}  // namespace Kelvarin::UI
