#pragma once
// The negotiation window. The user opens it on a civilization he has met (from the
// player list), puts entries on his side (what he gives) and on the partner's (what the
// partner gives) and sends the proposition; the same window shows a proposition made to
// the user with Accept and Reject (a declaration of war with neither: closing it
// declares the war), and the answer to the user's own. Every answer and offer goes
// through the place for orders; a computer player's strategy step waits while the window
// is shown.
#include <memory>
#include <string>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/common/UIScreen.h"
#include "ui/screens/diplomacy/Negotiation.h"
#include "world/DiplomacySlots.h"

namespace Kelvarin::Engine::Ui {
class Slider;
}

namespace Kelvarin::UI {

class UIDiplomacy : public UIScreen, public Game::DiplomacyWindowSlot {
 public:
  void Show(Game::Player& partner) override;
  void Show(const std::shared_ptr<Game::DiplomacyProposition>& proposition) override;
  bool IsShown() const override { return UIScreen::IsShown(); }
  // Closes the window; an unanswered proposition is settled: a declaration of war is
  // accepted, anything else refused.
  void Hide();
  bool OnBack() override {
    Hide();
    return true;
  }

  void SendOffer();
  void AcceptOffer();
  void RejectOffer();

  void ShowGoldOffer();
  void AcceptGoldOffer();
  void SliderYourGoldOfferChanged(float value);
  void SliderTheirGoldOfferChanged(float value);
  void ShowTreatyOffer();
  void AcceptTreatyOffer(Game::DiplomacyTypeEnum chosen);
  void ShowTechOffer();
  void SelectTech(bool yourSide, const Game::TechnologyType& technology);
  void AcceptTechOffer();
  void ShowAskForWar();
  void AcceptAskForWarOffer(std::size_t index);
  void AddOpenBordersOffer(bool canRemove) { negotiation_.AddOpenBorders(canRemove), Redraw(); }
  void AddShareMapsOffer(bool canRemove) { negotiation_.AddShareMaps(canRemove), Redraw(); }
  void RemoveOffer(bool yourSide, std::size_t index) { negotiation_.Remove(yourSide, index), Redraw(); }

  const Negotiation& Offer() const { return negotiation_; }
  const std::shared_ptr<Game::DiplomacyProposition>& Proposition() const { return proposition_; }
  std::string Message() const;

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override { DiplomacyWindowSlot::ClearInstance(this); }

 private:
  void Redraw();
  void SetFace(bool send, bool answer, bool menus);
  void ShowWho(const Game::Player* player);
  void CloseWindows();
  Engine::Object* Child(std::string_view path) const;

  Negotiation negotiation_;
  std::shared_ptr<Game::DiplomacyProposition> proposition_;
  const Game::TechnologyType* yourTechSelected_ = nullptr;
  const Game::TechnologyType* theirTechSelected_ = nullptr;
  bool menusUsable_ = true;
  RowTemplate entryTemplate_, choiceTemplate_;
  Engine::Handle<Engine::Ui::Slider> yourGold_, theirGold_;
};

}  // namespace Kelvarin::UI
