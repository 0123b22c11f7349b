/*
 * Fills and runs the store panel: rewarded videos, donation rows and the restoring of purchases.
 * Taps become calls to Game::Orders, while purchase results come back through the store buttons
 * that Attach registers. Refresh attaches to the current store first, then replaces rows_ and
 * copies it into row objects that are made once and reused. A successful purchase asks for its
 * refresh through refreshNext_, which OnUpdate carries out while the panel is shown.
 */
#include "ui/hud/UIStore.h"

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "model/services/TranslationManager.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/PanelParts.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Utils::TranslationManager;

void UIStore::Bind(Bindings& b) {
  txtGold_ = b.Get<Ui::Text>("Box/Videos/Gold/Label");
  txtResearch_ = b.Get<Ui::Text>("Box/Videos/Research/Label");
  txtStatus_ = b.Get<Ui::Text>("Box/Status");
  lstDonations_ = b.Object("Box/Donations");
  donationTemplate_ = b.Template("Donation");
  // Connects one button by path; a button the layout lacks is passed over.
  const auto on = [&](std::string_view path, auto action) {
    if (Ui::Button* button = b.Get<Ui::Button>(path).Get()) button->onClick.AddListener(*this, action);
  };
  on("Box/Close", [this] { Hide(); });
  on("Box/Videos/Gold", [this] { ShowAdvertisementForGold(); });
  on("Box/Videos/Research", [this] { ShowAdvertisementForResearch(); });
  on("Box/Restore", [this] { Restore(); });
  // Registers for purchase results before the panel is first opened. If no store exists yet, the
  // next Refresh tries again.
  Attach();
}

void UIStore::Message(const std::string& title, const std::string& text, float seconds) {
  if (UIMessageBox* box = UIMessageBox::Instance()) box->Show(title, text, seconds, true, nullptr, false);
}

Game::WorldStore* UIStore::Attach() {
  Game::WorldStore* store = Game::WorldStore::Instance();
  // Returning early for a known store keeps repeated refreshes from registering the same products
  // twice.
  if (!store || attached_.Get() == store) return store;
  attached_ = store;
  // Message is static, so the store holds no pointer to this panel.
  store->message = &UIStore::Message;
  // One button per product routes that product's results back to this panel.
  buttons_.clear();
  const Engine::Handle<UIStore> self(this);
  for (const char* id : Game::kDonationProducts) {
    auto button = std::make_shared<Game::StoreButton>();
    button->productId = id;
    // The callback holds a handle, so a result that arrives after the panel is gone is dropped.
    button->onPurchaseComplete = [self](const Game::StoreProduct& p) {
      if (UIStore* s = self.Get()) s->OnPurchaseSucceeded(p);
    };
    button->onPurchaseFailed = [self](const Game::StoreProduct* p, Game::PurchaseFailureReason r) {
      if (UIStore* s = self.Get()) s->OnPurchaseFailed(p, r);
    };
    // Registered before the move on the next line, which leaves the local pointer empty.
    store->Manager().AddButton(button);
    buttons_.push_back(std::move(button));
  }
  return store;
}

void UIStore::ShowStore() {
  if (Game::Busy()) return;
  Refresh();
  if (!IsShown()) Show();
}

void UIStore::Refresh() {
  // Comes first because the scene may have a new store since the last refresh.
  Game::WorldStore* store = Attach();
  Kit::SetText(txtGold_, VideoGoldText());
  Kit::SetText(txtResearch_, VideoResearchText());
  // Without a store the list is empty and the status line says that the store is unavailable.
  rows_ = store ? DonationRows(store->Manager()) : std::vector<DonationRow>{};
  Kit::SetText(txtStatus_, store ? StoreStatusText(store->Manager()) : TranslationManager::GetTranslationOrKey("StoreUnavailable"));
  Engine::Object* list = lstDonations_.Get();
  if (!list) return;
  // The eight rows are made once and filled again each time.
  while (rowObjects_.size() < rows_.size()) {
    Engine::Object* o = donationTemplate_.Make(*list);
    // Leaving here avoids an endless loop when the template makes nothing. It also means the
    // filling loop below runs only with an object entry for each row.
    if (!o) return;
    // The button remembers a position, not a product, because rows_ is replaced by each Refresh.
    // The first button looks up rows_[0] when tapped, and the bounds test covers a list that has
    // since become shorter.
    const std::size_t index = rowObjects_.size();
    if (Ui::Button* buy = Kit::At<Ui::Button>(*o, "Buy").Get())
      buy->onClick.AddListener(*this, [this, index] {
        if (index < rows_.size()) Purchase(rows_[index].productId);
      });
    rowObjects_.emplace_back(o);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Engine::Object* o = rowObjects_[i].Get();
    if (!o) continue;
    const DonationRow& row = rows_[i];
    Kit::SetText(Kit::At<Ui::Text>(*o, "Title"), row.title);
    Kit::SetText(Kit::At<Ui::Text>(*o, "Description"), row.description);
    Kit::SetText(Kit::At<Ui::Text>(*o, "Buy/Price"), row.price);
    if (Ui::Button* buy = Kit::At<Ui::Button>(*o, "Buy").Get()) buy->SetInteractable(row.buyable);
  }
}

// A product listed as not buyable is refused here, before an order is given.
void UIStore::Purchase(const std::string& productId) {
  for (const DonationRow& row : rows_)
    if (row.productId == productId && !row.buyable) return;
  Game::Orders::Donate(productId);
}

void UIStore::Restore() {
  // The rows are read again only after a restore that went through.
  if (Game::Orders::RestorePurchases() == Game::OrderOutcome::Done) Refresh();
}

void UIStore::ShowAdvertisementForGold() { Game::Orders::WatchVideo(Game::Orders::VideoReward::Gold, kVideoGold); }

void UIStore::ShowAdvertisementForResearch() {
  Game::Orders::WatchVideo(Game::Orders::VideoReward::Research, kVideoResearch);
}

void UIStore::OnPurchaseSucceeded(const Game::StoreProduct&) {
  Message("", TranslationManager::GetTranslationOrKey("Thank you for your donation"), 3);
  // The purchasing service counts the product as bought once this answer is back.
  refreshNext_ = true;
}

// Nothing was bought, so the rows stay as they are and no refresh is asked for.
void UIStore::OnPurchaseFailed(const Game::StoreProduct*, Game::PurchaseFailureReason reason) {
  Message("", Game::PurchaseFailureMessage(reason), 3);
}

void UIStore::OnUpdate() {
  // Hiding comes before the refresh test, so a panel closed on this update does not refill itself;
  // the request waits until the panel is shown again.
  if (IsShown() && Game::Busy()) Hide();
  if (refreshNext_ && IsShown()) {
    refreshNext_ = false;
    Refresh();
  }
}

// The store handle is read at the tap and not here, so it may be set after Bind.
void UIStoreTab::Bind(Bindings& b) {
  if (Ui::Button* open = b.Get<Ui::Button>("Open").Get())
    open->onClick.AddListener(*this, [this] {
      if (UIStore* s = store.Get()) s->ShowStore();
    });
}

}  // namespace Kelvarin::UI
