#pragma once
// The store of the game scene: rewarded videos (once a turn, gold or research points)
// and donations (eight products that unlock nothing). The platform's in-app purchasing
// and advertisement services are interfaces; the shipped build has neither
// (`NoPurchasing`, `NoAdvertisements`): the store then reports purchasing unavailable and
// the game plays on as ever. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace Kelvarin::Game {

class Player;

enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown,
};
const char* ReasonName(PurchaseFailureReason reason);

enum class PurchaseAnswer { Complete, Pending };

// A product as the purchasing service describes it, in the player's language.
struct StoreProduct {
  std::string id, title, description, price;
  bool bought = false;  // a non-consumable the user owns already
};

// The donation products, in the order they are registered and their panels shown.
inline constexpr std::array<const char*, 8> kDonationProducts = {
    "com.kelvarin.vdn2.donate1",  "com.kelvarin.vdn2.donate2",  "com.kelvarin.vdn2.donate3",
    "com.kelvarin.vdn2.donate5",  "com.kelvarin.vdn2.donate7",  "com.kelvarin.vdn2.donate10",
    "com.kelvarin.vdn2.donate15", "com.kelvarin.vdn2.donate20",
};

// The platform's in-app purchasing. Results come back through the listener, at once or
// in a later frame, on the main thread.
class PurchasingService {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(PurchaseFailureReason reason) = 0;
    virtual PurchaseAnswer ProcessPurchase(const StoreProduct& product) = 0;
    virtual void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) = 0;
  };
  virtual ~PurchasingService() = default;
  virtual void Initialize(const std::vector<std::string>& productIds, Listener& listener) = 0;
  virtual std::optional<StoreProduct> Product(std::string_view id) const = 0;
  virtual void Purchase(std::string_view id) = 0;
  // Whether this platform's store restores earlier purchases on request.
  virtual bool CanRestore() const = 0;
  virtual void Restore(std::function<void(bool)> done) = 0;
};

// The shipped build's purchasing: none; initialising reports it unavailable.
class NoPurchasing : public PurchasingService {
 public:
  void Initialize(const std::vector<std::string>&, Listener& listener) override {
    listener.OnInitializeFailed(PurchaseFailureReason::PurchasingUnavailable);
  }
  std::optional<StoreProduct> Product(std::string_view) const override { return std::nullopt; }
  void Purchase(std::string_view) override {}
  bool CanRestore() const override { return false; }
  void Restore(std::function<void(bool)>) override {}
};

enum class AdResult { Finished, Skipped, Failed };

class AdvertisementService {
 public:
  virtual ~AdvertisementService() = default;
  virtual bool IsReady(std::string_view placement) const = 0;
  virtual void Show(std::string_view placement, std::function<void(AdResult)> done) = 0;
};

// The shipped build's advertisements: never a video ready.
class NoAdvertisements : public AdvertisementService {
 public:
  bool IsReady(std::string_view) const override { return false; }
  void Show(std::string_view, std::function<void(AdResult)> done) override {
    if (done) done(AdResult::Failed);
  }
};

// The message box's text for a failed purchase (the store's own texts are not translated).
std::string PurchaseFailureMessage(PurchaseFailureReason reason);

// What the store shows the user: the message box's title, text and seconds.
using StoreMessage = std::function<void(const std::string& title, const std::string& text, float seconds)>;

// A purchase button bound to one product; it handles that product's results.
class StoreButton {
 public:
  virtual ~StoreButton() = default;
  std::string productId;
  bool consumePurchase = true;
  std::function<void(const StoreProduct&)> onPurchaseComplete;
  std::function<void(const StoreProduct*, PurchaseFailureReason)> onPurchaseFailed;

  PurchaseAnswer ProcessPurchase(const StoreProduct& product) {
    if (onPurchaseComplete) onPurchaseComplete(product);
    return consumePurchase ? PurchaseAnswer::Complete : PurchaseAnswer::Pending;
  }
  void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) {
    if (onPurchaseFailed) onPurchaseFailed(product, reason);
  }
};

// What one donation panel shows.
struct DonationPanel {
  std::string productId, title, description, price;
  bool purchasable = true;
  bool operator==(const DonationPanel&) const = default;
};

// The donation manager: registers the products, listens to the purchasing service and
// routes each result to the button of its product.
class IAPManager : public PurchasingService::Listener {
 public:
  IAPManager(PurchasingService& service, StoreMessage message, std::function<void(const std::string&)> log);

  void Init();
  bool IsInitialized() const { return initialized_; }
  void InitiatePurchase(std::string_view productId);
  void RestorePurchases();
  std::optional<StoreProduct> GetProduct(std::string_view productId) const;
  // Buttons stay registered for as long as they live; a destroyed one is skipped.
  void AddButton(std::weak_ptr<StoreButton> button);
  // The one other receiver of results no button takes; a second replaces the first.
  void AddListener(std::weak_ptr<StoreButton> listener);
  std::vector<DonationPanel> RefreshStoreUI() const;

  void OnInitialized() override;
  void OnInitializeFailed(PurchaseFailureReason reason) override;
  PurchaseAnswer ProcessPurchase(const StoreProduct& product) override;
  void OnPurchaseFailed(const StoreProduct* product, PurchaseFailureReason reason) override;

 private:
  std::shared_ptr<StoreButton> ButtonFor(std::string_view productId) const;

  PurchasingService& service_;
  StoreMessage message_;
  std::function<void(const std::string&)> log_;
  bool initialized_ = false;
  std::string alreadyBought_;
  std::vector<std::weak_ptr<StoreButton>> buttons_;
  std::weak_ptr<StoreButton> listener_;
};

// Rewarded videos: at most one rewarded a turn, "Gold" or research points.
class RewardedVideos {
 public:
  enum class Reward { Gold, Search };
  RewardedVideos(AdvertisementService& ads, StoreMessage message, std::function<void(const std::string&)> log)
      : ads_(ads), message_(std::move(message)), log_(std::move(log)) {}

  bool adsViewedLastTurn = false;
  // Told of each reward given, after the player changed.
  std::function<void(Player&)> rewarded;
  // A new turn allows the next video.
  void OnNewTurn() { adsViewedLastTurn = false; }
  // Plays a video and, when it was watched to its end, gives `player` the reward.
  void ShowAdvertisement(Player& player, Reward reward, int amount);

  static constexpr const char* kPlacement = "rewardedVideo";

 private:
  AdvertisementService& ads_;
  StoreMessage message_;
  std::function<void(const std::string&)> log_;
};

// The store of the game scene: the donation manager and the rewarded videos over the
// platform's services, started with the scene (the shipped build's services are the
// missing ones, so the store reports itself unavailable), the video allowed again at each
// new turn. Its lines go to the engine's log.
class WorldStore : public Engine::Component {
 public:
  static WorldStore* Instance() { return instance_.Get(); }
  // What a build with real services provides; the shipped build leaves them unset.
  static inline std::function<std::unique_ptr<PurchasingService>()> makePurchasing;
  static inline std::function<std::unique_ptr<AdvertisementService>()> makeAdvertisements;
  // Where the store's messages are shown (the message box, once the interface exists).
  StoreMessage message;

  IAPManager& Manager() { return *manager_; }
  RewardedVideos& Videos() { return *videos_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnUpdate() override;

 private:
  static inline Engine::Handle<WorldStore> instance_;
  std::unique_ptr<PurchasingService> purchasing_;
  std::unique_ptr<AdvertisementService> ads_;
  std::unique_ptr<IAPManager> manager_;
  std::unique_ptr<RewardedVideos> videos_;
  int turn_ = -1;
};

}  // namespace Kelvarin::Game
