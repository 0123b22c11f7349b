/*
 * Connects the donation buttons and rewarded videos to the platform services behind them.
 * WorldStore creates the services first, then IAPManager and RewardedVideos, which hold references
 * to them, and only then starts product registration. A purchase goes from the manager to the
 * service, and its result comes back through the listener methods to the matching button, or to
 * the one listener when no button matches. A video pays its reward in the service's callback and
 * then reports it through `rewarded`. Products can be looked up and bought only after
 * OnInitialized, and OnUpdate watches the party's turn number to allow the next video.
 */
#include "world/Store.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/party/MapProtocolSlots.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "world/Orders.h"
#include "world/TechnologySlots.h"

namespace Kelvarin::Game {

using Utils::TranslationManager;

// The switch has no default, so a compiler can warn when a new reason lacks a case. Unknown, or a
// value outside the enum, falls through to the final return.
const char* ReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
    case PurchaseFailureReason::SignatureInvalid: return "SignatureInvalid";
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::PaymentDeclined: return "PaymentDeclined";
    case PurchaseFailureReason::DuplicateTransaction: return "DuplicateTransaction";
    case PurchaseFailureReason::Unknown: break;
  }
  return "Unknown";
}

std::string PurchaseFailureMessage(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::PurchasingUnavailable: return "Error: Purchasing Unavailable";
    case PurchaseFailureReason::ExistingPurchasePending: return "Error: Existing Purchase Pending";
    case PurchaseFailureReason::ProductUnavailable: return "Error: Product Unavailable";
    case PurchaseFailureReason::SignatureInvalid: return "Error: Signature Invalid";
    case PurchaseFailureReason::UserCancelled: return "Error: Cancelled";
    case PurchaseFailureReason::PaymentDeclined: return "Error: Payment Declined";
    // DuplicateTransaction and Unknown both end here and share the one translated text.
    default: return TranslationManager::GetTranslationOrKey("Purchase Error");
  }
}

IAPManager::IAPManager(PurchasingService& service, StoreMessage message, std::function<void(const std::string&)> log)
    : service_(service), message_(std::move(message)), log_(std::move(log)) {}

void IAPManager::Init() {
  // Fetched before Initialize, because the service may answer inside that call; RefreshStoreUI
  // later shows this text for owned products.
  alreadyBought_ = TranslationManager::GetTranslationOrKey("Already bought. Thank you");
  std::vector<std::string> ids(kDonationProducts.begin(), kDonationProducts.end());
  service_.Initialize(ids, *this);
}

void IAPManager::OnInitialized() {
  initialized_ = true;
  if (log_) log_("OnInitialized: PASS");
}

void IAPManager::OnInitializeFailed(PurchaseFailureReason reason) {
  if (log_) log_(std::string("OnInitializeFailed InitializationFailureReason:") + ReasonName(reason));
}

// Until OnInitialized has run this gives nothing without asking the service, so RefreshStoreUI
// shows its panels as not purchasable.
std::optional<StoreProduct> IAPManager::GetProduct(std::string_view productId) const {
  if (!initialized_ || productId.empty()) return std::nullopt;
  return service_.Product(productId);
}

void IAPManager::AddButton(std::weak_ptr<StoreButton> button) { buttons_.push_back(std::move(button)); }

void IAPManager::AddListener(std::weak_ptr<StoreButton> listener) {
  // A listener that has already been destroyed is replaced without a log line.
  if (!listener_.expired() && log_) log_("a second purchase listener replaces the first");
  listener_ = std::move(listener);
}

// The returned shared_ptr keeps the button alive while it handles its result. If two live buttons
// share a product, the one registered first gets it.
std::shared_ptr<StoreButton> IAPManager::ButtonFor(std::string_view productId) const {
  for (const std::weak_ptr<StoreButton>& b : buttons_)
    if (std::shared_ptr<StoreButton> button = b.lock())
      if (button->productId == productId) return button;
  return nullptr;
}

// Without initialisation the service is never called. The failure goes straight to each live
// button of the product, with a null product since none could be looked up; the listener is not
// told.
void IAPManager::InitiatePurchase(std::string_view productId) {
  if (initialized_) {
    service_.Purchase(productId);
    return;
  }
  if (log_) log_("Purchase failed because Purchasing was not initialized correctly");
  for (const std::weak_ptr<StoreButton>& b : buttons_)
    if (std::shared_ptr<StoreButton> button = b.lock())
      if (button->productId == productId) button->OnPurchaseFailed(nullptr, PurchaseFailureReason::PurchasingUnavailable);
}

void IAPManager::RestorePurchases() {
  if (!initialized_) {
    if (message_) message_("Purchase", "Error: In-App Purchase not initialized!", 5);
    return;
  }
  if (!service_.CanRestore()) {
    if (log_) log_("RestorePurchases: this platform's store restores purchases by itself");
    return;
  }
  if (message_) message_("Purchase", "Restoring ...", 5);
  // The callback gets its own copy of the log function, so it needs nothing from this manager if
  // the answer comes in a later frame.
  const std::function<void(const std::string&)> log = log_;
  service_.Restore([log](bool done) {
    if (log) log(std::string("RestorePurchases: ") + (done ? "restored" : "not restored"));
  });
  if (message_) message_("Purchase", "Restore completed", 3);
}

// The button's or listener's own answer is passed back to the service. When nobody takes the
// purchase the answer is Pending, so an unhandled purchase is not reported as complete.
PurchaseAnswer IAPManager::ProcessPurchase(const StoreProduct& product) {
  if (std::shared_ptr<StoreButton> button = ButtonFor(product.id)) return button->ProcessPurchase(product);
  if (std::shared_ptr<StoreButton> listener = listener_.lock()) return listener->ProcessPurchase(product);
  if (log_) log_("ProcessPurchase: no button nor listener for " + product.id);
  return PurchaseAnswer::Pending;
}

void IAPManager::OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) {
  // A null product becomes an empty id, which no button bound to a real product matches, so the
  // failure goes on to the listener or the log.
  const std::string id = product ? product->id : std::string();
  if (std::shared_ptr<StoreButton> button = ButtonFor(id)) return button->OnPurchaseFailed(product, reason);
  if (std::shared_ptr<StoreButton> listener = listener_.lock()) return listener->OnPurchaseFailed(product, reason);
  if (log_) log_("OnPurchaseFailed: FAIL. Product: '" + id + "', PurchaseFailureReason: " + ReasonName(reason));
}

std::vector<DonationPanel> IAPManager::RefreshStoreUI() const {
  std::vector<DonationPanel> panels;
  for (const char* id : kDonationProducts) {
    DonationPanel panel;
    panel.productId = id;
    if (const std::optional<StoreProduct> p = GetProduct(id)) {
      panel.title = p->title;
      panel.price = p->price;
      panel.purchasable = !p->bought;
      panel.description = p->bought ? alreadyBought_ : p->description;
    } else {
      // Panels start out purchasable, so an unknown product must switch this off; its title, price
      // and description stay empty.
      panel.purchasable = false;
    }
    panels.push_back(std::move(panel));
  }
  return panels;
}

void RewardedVideos::ShowAdvertisement(Player& player, Reward reward, int amount) {
  if (Busy()) return;
  if (!ads_.IsReady(kPlacement)) {
    if (log_) log_("no rewarded video is ready");
    return;
  }
  if (adsViewedLastTurn) {
    if (message_) message_("", TranslationManager::GetTranslationOrKey("You can see an advertisement once per turn."), 3);
    return;
  }
  // The player is the user's, which lives as long as the game scene that plays the video.
  Player* p = &player;
  // The turn's allowance is used up only here, after a finished video: a skipped or failed one
  // changes nothing and may be tried again. An amount of 0 passes the check and still uses the
  // allowance.
  ads_.Show(kPlacement, [this, p, reward, amount](AdResult result) {
    if (result != AdResult::Finished || amount < 0) return;
    if (reward == Reward::Gold) {
      p->gold += amount;
      ViewRefresh::Request(View::ResourceBar);
    } else {
      p->searchPoints += amount;
      if (const TechnologyType* research = p->currentResearch) {
        // With a cost of 50, 45 points and a reward of 10 make 55: the technology is added and the
        // points restart at 0, not 5. Below the cost the points simply accumulate.
        if (p->searchPoints >= research->cost) {
          p->AddTechnology(*research);
          if (TechnologyDiscoveredSlot* panel = TechnologyDiscoveredSlot::Instance()) panel->Show(*research);
          p->searchPoints = 0;
        }
        ViewRefresh::Request(View::ResourceBar);
      }
    }
    adsViewedLastTurn = true;
    if (rewarded) rewarded(*p);
  });
}

void WorldStore::OnCreate() {
  instance_ = this;
  purchasing_ = makePurchasing ? makePurchasing() : nullptr;
  // Covers both an unset factory and one that returns null, so the references taken below have an
  // object behind them.
  if (!purchasing_) purchasing_ = std::make_unique<NoPurchasing>();
  ads_ = makeAdvertisements ? makeAdvertisements() : nullptr;
  if (!ads_) ads_ = std::make_unique<NoAdvertisements>();
  // The lambda goes through a handle and reads `message` at each call, so a receiver set after
  // OnCreate is still used, and texts are dropped while there is none.
  const Engine::Handle<WorldStore> self(this);
  StoreMessage show = [self](const std::string& title, const std::string& text, float seconds) {
    if (WorldStore* s = self.Get(); s && s->message) s->message(title, text, seconds);
  };
  Engine::Engine* engine = &GetEngine();
  auto log = [engine](const std::string& line) { engine->GetLog().Info("store: " + line); };
  manager_ = std::make_unique<IAPManager>(*purchasing_, show, log);
  videos_ = std::make_unique<RewardedVideos>(*ads_, show, log);
  // A reward changes the user's gold or research: the other devices hear of it.
  videos_->rewarded = [](Player& player) {
    if (IsNetworkParty())
      if (MapProtocolSlot* net = MapProtocolSlot::Instance()) net->UpdatePlayer(player);
  };
  // Comes last because the service may call back at once, as NoPurchasing does, and the manager's
  // log must be ready by then.
  manager_->Init();
}

void WorldStore::OnDestroy() {
  // Clears the instance only if it is still this store, so a newer one that has already registered
  // stays reachable.
  if (instance_.Get() == this) instance_.Reset();
}

void WorldStore::OnUpdate() {
  const Party* party = Global::party.get();
  if (!party) return;
  // The initial -1 makes the first update only record the turn: a party first seen at 12 sets
  // turn_ to 12, and the change to 13 allows a video again. Any difference counts, including a
  // lower number.
  if (turn_ >= 0 && party->turnNumber != turn_) videos_->OnNewTurn();
  turn_ = party->turnNumber;
}

}  // namespace Kelvarin::Game
