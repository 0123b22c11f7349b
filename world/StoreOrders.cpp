// The user's store orders: donations, restoring them and rewarded videos.
#include <algorithm>

#include "model/party/Player.h"
#include "model/units/UnitLinks.h"
#include "world/Orders.h"
#include "world/Store.h"

namespace Kelvarin::Game::Orders {

// Done means the request was handed to the manager, not that the purchase succeeded; that result
// reaches the product's button later.
OrderOutcome Donate(const std::string& productId) {
  if (Busy()) return OrderOutcome::Refused;
  WorldStore* store = WorldStore::Instance();
  // Compares the text exactly, so an id outside the donation list never reaches the service.
  if (!store || std::find(kDonationProducts.begin(), kDonationProducts.end(), productId) == kDonationProducts.end())
    return OrderOutcome::Invalid;
  store->Manager().InitiatePurchase(productId);
  return OrderOutcome::Done;
}

OrderOutcome RestorePurchases() {
  if (Busy()) return OrderOutcome::Refused;
  WorldStore* store = WorldStore::Instance();
  if (!store) return OrderOutcome::Invalid;
  store->Manager().RestorePurchases();
  return OrderOutcome::Done;
}

OrderOutcome WatchVideo(VideoReward reward, int amount) {
  if (Busy()) return OrderOutcome::Refused;
  WorldStore* store = WorldStore::Instance();
  Player* user = UserPlayer();
  // Zero is accepted; only a negative amount is invalid.
  if (!store || !user || amount < 0) return OrderOutcome::Invalid;
  // Any reward other than Gold is given as research points. Done is returned even when no video
  // plays, for instance because this turn's was already watched.
  store->Videos().ShowAdvertisement(
      *user, reward == VideoReward::Gold ? RewardedVideos::Reward::Gold : RewardedVideos::Reward::Search, amount);
  return OrderOutcome::Done;
}

}  // namespace Kelvarin::Game::Orders
