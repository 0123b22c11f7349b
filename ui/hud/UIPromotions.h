#pragma once
// The promotion chooser: the promotions the unit may take, each with its first and last
// bonus and its effect in words; Promote grants the chosen one through `world/Orders.h`.
#include <vector>

#include "engine/Handle.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game {
struct UnitPromotion;
}

namespace Kelvarin::UI {

class UIPromotion : public Engine::Component {
 public:
  void Init(const Game::UnitPromotion& promotion);
  void Tint(bool selected);
  const Game::UnitPromotion* Promotion() const { return promotion_; }

  Engine::Handle<Engine::Ui::Image> imgBackground, imgBonus1, imgBonus2;
  Engine::Handle<Engine::Ui::Text> txtName, txtBonus1, txtBonus2, txtInfo;

 private:
  // A record of the installed rules, which outlive the scene.
  const Game::UnitPromotion* promotion_ = nullptr;
};

class UIPromotions : public UIScreen, public Game::PromotionChooserSlot {
 public:
  using UIScreen::Show;
  void Show(Game::Unit& unit) override;
  void SelectPromotion(UIPromotion& row);
  // Grants the chosen promotion and closes; nothing without a choice.
  void Promote();

  const std::vector<Engine::Handle<UIPromotion>>& Rows() const { return rows_; }
  UIPromotion* Selected() const { return selected_.Get(); }
  bool PromotePressable() const;

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  void ClearPromotions();

  Engine::Handle<Engine::Ui::Button> btnPromotion_;
  Engine::ObjectHandle lstPromotions_;
  RowTemplate promotionTemplate_;
  Engine::Handle<Game::Unit> unit_;
  std::vector<Engine::Handle<UIPromotion>> rows_;
  Engine::Handle<UIPromotion> selected_;
};

}  // namespace Kelvarin::UI
