#pragma once
// The store panel of the game scene: the two rewarded videos (gold or research points, one
// a turn), the eight donations with their thanks and failure messages, and the restore
// button, over the scene's `WorldStore`. Every tap is an order of world/Orders.h. The small
// tab under the game menu button opens it; it does not open during an end of turn or a
// fight, and closes when one starts.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/StoreFigures.h"
#include "world/Store.h"

namespace Kelvarin::Engine::Ui {
class Button;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIStore : public UIScreen {
 public:
  using UIScreen::Show;
  // Shows the panel filled from the store; nothing while the game is busy.
  void ShowStore();
  void ShowAdvertisementForGold();
  void ShowAdvertisementForResearch();
  void Restore();
  void Purchase(const std::string& productId);
  void Refresh() override;

  // The store's answers to a donation, as the message box shows them.
  void OnPurchaseSucceeded(const Game::StoreProduct& product);
  void OnPurchaseFailed(const Game::StoreProduct* product, Game::PurchaseFailureReason reason);

  const std::vector<DonationRow>& Rows() const { return rows_; }
  void Bind(Bindings& b) override;

 protected:
  void OnUpdate() override;

 private:
  // The scene's store takes this panel's buttons and shows its messages here; done again
  // when a new scene made a new store.
  Game::WorldStore* Attach();
  static void Message(const std::string& title, const std::string& text, float seconds);

  Engine::Handle<Engine::Ui::Text> txtGold_, txtResearch_, txtStatus_;
  Engine::ObjectHandle lstDonations_;
  RowTemplate donationTemplate_;
  std::vector<Engine::ObjectHandle> rowObjects_;
  std::vector<DonationRow> rows_;
  Engine::Handle<Game::WorldStore> attached_;
  std::vector<std::shared_ptr<Game::StoreButton>> buttons_;
  bool refreshNext_ = false;
};

// The tab that opens the store panel.
class UIStoreTab : public UIScreen {
 public:
  Engine::Handle<UIStore> store;
  void Bind(Bindings& b) override;
  // The tab stays: back does nothing on it.
  bool OnBack() override { return false; }
};

}  // namespace Kelvarin::UI
