// The store against simulated purchasing and video services: donations bought, refused
// and restored; a video rewarded once a turn; and the shipped build's missing services
// leave the store reporting itself unavailable.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "tests/world/SimulatedStore.h"
#include "world/Store.h"
#include "world/TechnologySlots.h"
#include "world/WorldScene.h"
#include "tests/world/WorldInStep.h"
#include "model/enums/TechnologyEnums.h"

namespace Kelvarin::Game {
namespace {

using Testing::SimulatedStore;
using Testing::SimulatedVideos;

// Collects what the store code tells the user and the log. Both callbacks capture this object by
// pointer, so it must stay in place and outlive the managers that hold them; in each test it is
// declared before them.
struct Messages {
  std::vector<std::string> shown, logged;
  StoreMessage Box() {
    return [this](const std::string& title, const std::string& text, float seconds) {
      // One entry per box as title|text|seconds, with the fraction of the seconds cut off: 5.0f
      // becomes "5".
      shown.push_back(title + "|" + text + "|" + std::to_string(static_cast<int>(seconds)));
    };
  }
  std::function<void(const std::string&)> Log() {
    return [this](const std::string& line) { logged.push_back(line); };
  }
};

// Follows one donation from the button to the refreshed panel. The simulated store calls the
// manager back inside InitiatePurchase, so results and answers can be checked right after it with
// no waiting.
TEST(Store, ADonationIsBoughtOnceAndItsPanelThenThanks) {
  SimulatedStore store;
  Messages m;
  IAPManager manager(store, m.Box(), m.Log());
  manager.Init();
  ASSERT_TRUE(manager.IsInitialized());
  EXPECT_EQ(store.registered, std::vector<std::string>(kDonationProducts.begin(), kDonationProducts.end()));

  auto button = std::make_shared<StoreButton>();
  button->productId = "com.kelvarin.vdn2.donate5";
  std::vector<std::string> results;
  button->onPurchaseComplete = [&](const StoreProduct& p) { results.push_back("bought " + p.id); };
  button->onPurchaseFailed = [&](const StoreProduct*, PurchaseFailureReason r) {
    results.push_back(PurchaseFailureMessage(r));
  };
  manager.AddButton(button);

  manager.InitiatePurchase("com.kelvarin.vdn2.donate5");
  EXPECT_EQ(results, std::vector<std::string>{"bought com.kelvarin.vdn2.donate5"});
  EXPECT_EQ(store.answers, std::vector<PurchaseAnswer>{PurchaseAnswer::Complete});
  const std::vector<DonationPanel> panels = manager.RefreshStoreUI();
  ASSERT_EQ(panels.size(), 8u);
  // The simulated store numbers its products by their place in kDonationProducts: donate5 stands
  // fourth, at index 3, hence "Donate 4" and 4.00 EUR. Its bought flag, set after the answer,
  // turns the description into thanks and makes the panel not purchasable, while donate1 keeps its
  // own text.
  EXPECT_EQ(panels[3], (DonationPanel{"com.kelvarin.vdn2.donate5", "Donate 4", "Already bought. Thank you", "4.00 EUR", false}));
  EXPECT_EQ(panels[0], (DonationPanel{"com.kelvarin.vdn2.donate1", "Donate 1", "Thanks for 1", "1.00 EUR", true}));

  // Each refusal of the store reaches the button as its own message.
  const std::pair<PurchaseFailureReason, const char*> refusals[] = {
      {PurchaseFailureReason::PurchasingUnavailable, "Error: Purchasing Unavailable"},
      {PurchaseFailureReason::ExistingPurchasePending, "Error: Existing Purchase Pending"},
      {PurchaseFailureReason::ProductUnavailable, "Error: Product Unavailable"},
      {PurchaseFailureReason::SignatureInvalid, "Error: Signature Invalid"},
      {PurchaseFailureReason::UserCancelled, "Error: Cancelled"},
      {PurchaseFailureReason::PaymentDeclined, "Error: Payment Declined"},
      {PurchaseFailureReason::DuplicateTransaction, "Purchase Error"},
      {PurchaseFailureReason::Unknown, "Purchase Error"},
  };
  for (const auto& [reason, text] : refusals) {
    results.clear();
    // nextFailure makes the simulated store refuse even a product already bought, and is cleared
    // after one purchase, so each round sets it again.
    store.nextFailure = reason;
    manager.InitiatePurchase("com.kelvarin.vdn2.donate5");
    EXPECT_EQ(results, std::vector<std::string>{text});
  }
}

// Tries three ends of a purchase: a button that does not consume, a button that no longer lives,
// and a listener. Of these only the listener leads to Complete; for the other two the store is
// told Pending.
TEST(Store, ResultsNoButtonTakesGoToTheListenerElsePending) {
  SimulatedStore store;
  Messages m;
  IAPManager manager(store, m.Box(), m.Log());
  manager.Init();
  auto kept = std::make_shared<StoreButton>();
  kept->productId = "com.kelvarin.vdn2.donate2";
  kept->consumePurchase = false;
  manager.AddButton(kept);
  {
    // The test holds the only strong pointer it makes to this button, so the end of the block
    // drops it. The Pending answer for donate1 below depends on the manager not keeping the button
    // alive itself.
    auto gone = std::make_shared<StoreButton>();
    gone->productId = "com.kelvarin.vdn2.donate1";
    manager.AddButton(gone);
  }
  manager.InitiatePurchase("com.kelvarin.vdn2.donate2");
  manager.InitiatePurchase("com.kelvarin.vdn2.donate1");
  EXPECT_EQ(store.answers, (std::vector<PurchaseAnswer>{PurchaseAnswer::Pending, PurchaseAnswer::Pending}))
      << "a button that does not consume, then no live button and no listener";
  ASSERT_FALSE(m.logged.empty());
  EXPECT_EQ(m.logged.back(), "ProcessPurchase: no button nor listener for com.kelvarin.vdn2.donate1");

  auto listener = std::make_shared<StoreButton>();
  int heard = 0;
  // The listener names no product, yet hears the purchase of donate3, for which no button was
  // added.
  listener->onPurchaseComplete = [&](const StoreProduct&) { ++heard; };
  manager.AddListener(listener);
  manager.InitiatePurchase("com.kelvarin.vdn2.donate3");
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(store.answers.back(), PurchaseAnswer::Complete);
}

TEST(Store, RestoringNeedsAStoreThatRestores) {
  SimulatedStore store;
  Messages m;
  IAPManager manager(store, m.Box(), m.Log());
  manager.RestorePurchases();
  EXPECT_EQ(m.shown, std::vector<std::string>{"Purchase|Error: In-App Purchase not initialized!|5"});
  manager.Init();
  m.shown.clear();
  // The simulated store reports completion inside Restore, so both boxes are there on return, in
  // this order.
  manager.RestorePurchases();
  EXPECT_TRUE(store.restored);
  EXPECT_EQ(m.shown, (std::vector<std::string>{"Purchase|Restoring ...|5", "Purchase|Restore completed|3"}));

  SimulatedStore other;
  other.canRestore = false;
  IAPManager quiet(other, m.Box(), m.Log());
  quiet.Init();
  m.shown.clear();
  quiet.RestorePurchases();
  EXPECT_FALSE(other.restored);
  EXPECT_TRUE(m.shown.empty()) << "a store that restores by itself only gets a log line";
}

TEST(Store, TheShippedBuildHasNoStoreAndSaysSo) {
  NoPurchasing none;
  Messages m;
  IAPManager manager(none, m.Box(), m.Log());
  manager.Init();
  EXPECT_FALSE(manager.IsInitialized());
  EXPECT_EQ(m.logged, std::vector<std::string>{"OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"});
  auto button = std::make_shared<StoreButton>();
  button->productId = "com.kelvarin.vdn2.donate1";
  std::vector<std::string> results;
  // The prefix tells whether a product came with the failure. The expected text has none, so the
  // pointer must be null: with no store there is no product to name.
  button->onPurchaseFailed = [&](const StoreProduct* p, PurchaseFailureReason r) {
    results.push_back((p ? "product " : "") + PurchaseFailureMessage(r));
  };
  manager.AddButton(button);
  manager.InitiatePurchase("com.kelvarin.vdn2.donate1");
  EXPECT_EQ(results, std::vector<std::string>{"Error: Purchasing Unavailable"});
  for (const DonationPanel& p : manager.RefreshStoreUI()) EXPECT_FALSE(p.purchasable) << p.productId;

  NoAdvertisements noAds;
  RewardedVideos videos(noAds, m.Box(), m.Log());
  Player user;
  user.gold = 10;
  // With no video service the call changes neither the gold nor adsViewedLastTurn, so the turn's
  // one video is not used up.
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Gold, 50);
  EXPECT_EQ(user.gold, 10);
  EXPECT_FALSE(videos.adsViewedLastTurn);
}

TEST(RewardedVideo, OneVideoATurnAndOnlyAWatchedOneRewards) {
  SimulatedVideos ads;
  Messages m;
  RewardedVideos videos(ads, m.Box(), m.Log());
  Player user;
  user.gold = 10;

  // Both outcomes run in the same turn without OnNewTurn between them: a skipped or failed video
  // leaves the flag down, so the next may still be shown and the watched one below can pay 10 + 50
  // = 60.
  for (AdResult unwatched : {AdResult::Skipped, AdResult::Failed}) {
    ads.next = unwatched;
    videos.ShowAdvertisement(user, RewardedVideos::Reward::Gold, 50);
    EXPECT_EQ(user.gold, 10);
    EXPECT_FALSE(videos.adsViewedLastTurn);
  }
  ads.next = AdResult::Finished;
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Gold, 50);
  EXPECT_EQ(user.gold, 60);
  // Taken after the paid video, to show that the refusal comes before the service is asked to
  // play; the gold alone would not tell.
  const int shown = ads.shown;
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Gold, 50);
  EXPECT_EQ(user.gold, 60);
  EXPECT_EQ(ads.shown, shown) << "the second video of a turn is not played";
  // The exact list also shows that neither the unwatched videos nor the paid one opened a box. The
  // title before the first bar is empty.
  EXPECT_EQ(m.shown, std::vector<std::string>{"|You can see an advertisement once per turn.|3"});
  videos.OnNewTurn();
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Gold, 50);
  EXPECT_EQ(user.gold, 110);
}

TEST(RewardedVideo, ResearchPointsCanCompleteTheCurrentResearch) {
  SimulatedVideos ads;
  Messages m;
  RewardedVideos videos(ads, m.Box(), m.Log());
  struct Announced : TechnologyDiscoveredSlot {
    std::vector<TechnologyTypeEnum> shown;
    void Show(const TechnologyType& tech) override { shown.push_back(tech.type); }
  } announced;
  // Registered by hand for this test and declared after announced, so the registration ends before
  // the object it was made for goes away.
  const Engine::Registration registration = TechnologyDiscoveredSlot::Register(announced);
  Player user;
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Search, 20);
  EXPECT_EQ(user.searchPoints, 20) << "without a current research the points are only added";

  TechnologyType writing;
  writing.type = TechnologyTypeEnum::Writing;
  writing.cost = 30;
  user.currentResearch = &writing;
  // Each further video needs a new turn, because the one before it used up the allowance.
  videos.OnNewTurn();
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Search, 5);
  // 20 + 5 = 25 stays below the cost of 30, so nothing is discovered; the next 5 reach 30 exactly,
  // which is enough.
  EXPECT_EQ(user.searchPoints, 25);
  EXPECT_FALSE(user.KnowsTechnology(TechnologyTypeEnum::Writing));
  EXPECT_TRUE(announced.shown.empty());
  videos.OnNewTurn();
  videos.ShowAdvertisement(user, RewardedVideos::Reward::Search, 5);
  EXPECT_TRUE(user.KnowsTechnology(TechnologyTypeEnum::Writing));
  EXPECT_EQ(user.searchPoints, 0) << "the next research starts from nothing";
  EXPECT_EQ(announced.shown, std::vector<TechnologyTypeEnum>{TechnologyTypeEnum::Writing});
}

// The game scene carries the store: in the shipped build it says purchasing is
// unavailable and the turns go on; with services, a video is allowed again each turn.
TEST(WorldStore, TheGamePlaysWithoutAStoreAndAVideoComesBackEachTurn) {
  for (const bool withServices : {false, true}) {
    SCOPED_TRACE(withServices ? "simulated services" : "the shipped build");
    Engine::Log log{Engine::Log::Silent{}};
    std::vector<std::string> lines, errors;
    log.AddSink([&](Engine::LogLevel level, std::string_view m) {
      lines.emplace_back(m);
      if (level == Engine::LogLevel::Error) errors.emplace_back(m);
    });
    if (withServices) {
      WorldStore::makePurchasing = [] { return std::make_unique<SimulatedStore>(); };
      WorldStore::makeAdvertisements = [] { return std::make_unique<SimulatedVideos>(); };
    }
    // Clears the static factories however the round ends, also when a failed ASSERT returns early;
    // otherwise simulated services would reach later tests. Declared before the engine, it is
    // destroyed after engine and game, so the factories do not change while those live.
    struct Reset {
      ~Reset() {
        WorldStore::makePurchasing = nullptr;
        WorldStore::makeAdvertisements = nullptr;
      }
    } reset;
    Engine::EngineConfig config;
    config.log = &log;
    Engine::Engine engine(std::move(config));
    AutoplayGame game(engine, Testing::Rules(), AutoplaySetup{.seed = 3, .players = 2});
    ASSERT_TRUE(game.Start());
    WorldStore* store = WorldStore::Instance();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Manager().IsInitialized(), withServices);
    const bool reported = std::find(lines.begin(), lines.end(),
                                    "store: OnInitializeFailed InitializationFailureReason:PurchasingUnavailable") != lines.end();
    EXPECT_EQ(reported, !withServices);

    Player& player = *game.party->players.front();
    // Compared as a difference and before a turn is played, so neither the starting gold nor a
    // turn's income disturbs the result.
    const int gold = player.gold;
    store->Videos().ShowAdvertisement(player, RewardedVideos::Reward::Gold, 40);
    EXPECT_EQ(player.gold, gold + (withServices ? 40 : 0));
    EXPECT_EQ(store->Videos().adsViewedLastTurn, withServices);
    const int turn = game.TurnNumber();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(game.PlayTurn());
    EXPECT_EQ(game.TurnNumber(), turn + 2);
    EXPECT_FALSE(store->Videos().adsViewedLastTurn) << "the next turn allows a video again";
    // errors.front() is evaluated only when the check fails, so it is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }
}

}  // namespace
}  // namespace Kelvarin::Game
