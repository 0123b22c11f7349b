#pragma once
// A purchasing service and an advertisement service that only pretend: the test says
// what the store holds, what the next purchase or video ends in, and answers come at once.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "world/Store.h"

namespace Kelvarin::Game::Testing {

class SimulatedStore : public PurchasingService {
 public:
  bool initializes = true;
  bool canRestore = true;
  std::optional<PurchaseFailureReason> nextFailure;  // none: the next purchase succeeds
  std::map<std::string, StoreProduct, std::less<>> products;
  std::vector<PurchaseAnswer> answers;  // what the listener answered, in order
  bool restored = false;

  SimulatedStore() {
    int n = 0;
    for (const char* id : kDonationProducts)
      products[id] = {id, "Donate " + std::to_string(++n), "Thanks for " + std::to_string(n), std::to_string(n) + ".00 EUR"};
  }
  void Initialize(const std::vector<std::string>& ids, Listener& l) override {
    registered = ids;
    listener = &l;
    if (initializes)
      l.OnInitialized();
    else
      l.OnInitializeFailed(PurchaseFailureReason::PurchasingUnavailable);
  }
  std::optional<StoreProduct> Product(std::string_view id) const override {
    auto it = products.find(id);
    if (it == products.end()) return std::nullopt;
    return it->second;
  }
  void Purchase(std::string_view id) override {
    auto it = products.find(id);
    if (nextFailure || it == products.end()) {
      listener->OnPurchaseFailed(it == products.end() ? nullptr : &it->second,
                                 nextFailure.value_or(PurchaseFailureReason::ProductUnavailable));
      nextFailure.reset();
      return;
    }
    answers.push_back(listener->ProcessPurchase(it->second));
    it->second.bought = true;
  }
  bool CanRestore() const override { return canRestore; }
  void Restore(std::function<void(bool)> done) override {
    restored = true;
    done(true);
  }
  std::vector<std::string> registered;
  Listener* listener = nullptr;
};

class SimulatedVideos : public AdvertisementService {
 public:
  bool ready = true;
  AdResult next = AdResult::Finished;
  int shown = 0;
  bool IsReady(std::string_view placement) const override { return ready && placement == "rewardedVideo"; }
  void Show(std::string_view, std::function<void(AdResult)> done) override {
    ++shown;
    done(next);
  }
};

}  // namespace Kelvarin::Game::Testing
