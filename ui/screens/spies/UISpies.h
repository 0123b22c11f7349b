#pragma once
// The spies panel: one row per spy of the user with its level, order, turns left, city
// and experience, and a selector that gives it a new order (through the orders). Sending
// a spy to a city opens the destination window: the user and the players he has met,
// and the chosen player's cities he sees with the spy's travel time.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Slot.h"
#include "model/cities/Spy.h"
#include "ui/common/UIScreen.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class RectTransform;
}

namespace Kelvarin::UI {

class UISpies;

// One spy's row; it listens for its spy and redraws once in the frame the spy changed.
class UISpyInList : public Engine::Component {
 public:
  std::weak_ptr<Game::Spy> spy;
  Engine::Handle<UISpies> panel;
  void Refresh();
  // The selector's choice: MoveToCity opens the destination window.
  void ChangeAction(int value);
};

class UISpies : public UIScreen, public Game::SpiesListSlot {
 public:
  void Bind(Bindings& b) override;
  void Show() override;
  void Hide() override;
  bool IsShown() const override { return UIScreen::IsShown(); }
  bool OnBack() override;
  // Rows for the player's spies, in his list order.
  void Reset(Game::Player& player);
  void Refresh() override;

  void ChangeDestination(UISpyInList& row);
  void SelectPlayer(Game::Player& player);
  void MoveToCity(Game::City& city);
  void HideDestinationWindow();
  bool DestinationShown() const;

 private:
  // On its slot from its binding on, whether shown or not, for as long as it lives.
  Engine::Registration registration0_;
  Engine::Handle<Engine::Ui::RectTransform> list_, players_, cities_;
  Engine::ObjectHandle destination_;
  RowTemplate spyRow_, playerIcon_, cityRow_;
  Engine::Handle<UISpyInList> spySelected_;
  // The rows are not the user's spies in his order (one came or went, the device
  // changed hands).
  bool RowsStale() const;
};

}  // namespace Kelvarin::UI
