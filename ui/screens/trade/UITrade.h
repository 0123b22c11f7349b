#pragma once
// The trade window: opened for a caravan or cargo ship standing in one of the user's
// cities, it lists the partner cities in reach, the city's current routes and what it
// makes; a partner chosen opens the route editor, where each side's yields (sliders, at
// most 4 a turn) and strategic resources (toggles) and the length (5, 10 or 15 turns) are
// set and the route offered. The same editor shows, fixed, a route offered to one of the
// user's cities, with Accept and Reject; closing it refuses the offer. Every route and
// answer goes through the place for orders.
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"
#include "ui/screens/trade/TradeChoices.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class Slider;
class Toggle;
}  // namespace Kelvarin::Engine::Ui
namespace Kelvarin::Game {
class TradeRoute;
}

namespace Kelvarin::UI {

class UITrade : public UIScreen, public Game::NewTradeRouteSlot {
 public:
  // Opens for the carrier; nothing is shown when no city of the user stands under it.
  void Show(Game::Unit& carrier) override;
  // A route offered to one of the user's cities, to answer.
  void Show(const std::shared_ptr<Game::TradeRoute>& route);
  void NewTrade(Game::City& toCity);
  void SelectTurn(int nbTurns);
  void SendOffer();
  void AcceptOffer();
  void RejectOffer();
  void HideNewTrade();
  void Hide();
  bool OnBack() override {
    Hide();
    return true;
  }

  // What each side of the editor gives as it stands.
  TradeGift Gift(bool origin) const;
  std::vector<Game::City*> Candidates() const;
  int Turns() const { return nbTurns_; }
  bool EditorShown() const;
  const std::shared_ptr<Game::TradeRoute>& Offer() const { return tradeRoute_; }
  Game::City* Origin() const { return city_.Get(); }

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override { NewTradeRouteSlot::ClearInstance(this); }

 private:
  struct SideRow {
    Game::IconTypeEnum yield{};  // a slider row
    Game::ResourceTypeEnum resource{};  // a toggle row
    Engine::Handle<Engine::Ui::Slider> slider;
    Engine::Handle<Engine::Ui::Toggle> toggle;
  };
  void AddYield(bool origin, Game::IconTypeEnum yield, int min, int max);
  void AddResource(bool origin, Game::ResourceTypeEnum resource, bool on, bool fixed);
  void YieldMoved(bool origin, Game::IconTypeEnum yield, float value);
  void ClearSides();
  void ShowSides(const Game::City& from, const Game::City& to);
  void ShowEditor(bool offer);
  Engine::Object* Child(std::string_view path) const;

  Engine::Handle<Game::Unit> unit_;
  Engine::Handle<Game::City> city_, toCity_;
  std::shared_ptr<Game::TradeRoute> tradeRoute_;
  int nbTurns_ = 10;
  std::vector<SideRow> left_, right_;
  std::vector<Engine::Handle<Game::City>> candidates_;
  RowTemplate candidateTemplate_, routeTemplate_, yieldTemplate_, resourceTemplate_;
};

}  // namespace Kelvarin::UI
