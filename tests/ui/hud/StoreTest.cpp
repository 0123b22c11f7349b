// The store panel over the small game, driven by taps: donations bought, refused and
// restored with a simulated store, one rewarded video a turn, and the shipped build
// (no store at all) saying so.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "net/Protocol.h"
#include "net/VDNClient.h"
#include "tests/ui/hud/HudFixture.h"
#include "tests/world/SimulatedStore.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/StoreFigures.h"
#include "ui/hud/UIStore.h"
#include "world/Store.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::WorldStore;
using Game::Testing::SimulatedStore;
using Game::Testing::SimulatedVideos;
using Utils::TranslationManager;

// The HUD with its store; `simulated` gives the scene a store and videos that pretend,
// else it has the shipped build's none.
struct StorePanel : Testing::HudFixture {
  // Both stay null unless the factories set up in Open run. The scene owns the objects, so these
  // are only windows into them.
  SimulatedStore* store = nullptr;
  SimulatedVideos* videos = nullptr;
  UIMessageBox* box = nullptr;

  // Starts every test here. The factories have to be in place before OpenHud, because the scene
  // asks them for its store and videos while it is built. The message box is opened afterwards and
  // made the shared instance, so what the panel reports lands where Shown can read it.
  void Open(bool simulated) {
    if (simulated) {
      WorldStore::makePurchasing = [this] {
        auto s = std::make_unique<SimulatedStore>();
        // The address is noted before ownership leaves with the returned pointer.
        store = s.get();
        return s;
      };
      WorldStore::makeAdvertisements = [this] {
        auto v = std::make_unique<SimulatedVideos>();
        videos = v.get();
        return v;
      };
    }
    OpenHud();
    // The factories are static and their lambdas hold this fixture, so they go as soon as the
    // scene has been built. Left set, they would reach a later test and write into a fixture that
    // is gone.
    WorldStore::makePurchasing = nullptr;
    WorldStore::makeAdvertisements = nullptr;
    box = stack->Open<UIMessageBox>("MessageBox");
    UIMessageBox::SetInstance(box);
    ASSERT_TRUE(hud.store && box);
    ASSERT_EQ(simulated, store != nullptr);
  }
  ~StorePanel() override {
    // Repeats the clearing in Open for the case that an exception left Open before it got there.
    WorldStore::makePurchasing = nullptr;
    WorldStore::makeAdvertisements = nullptr;
  }
  UIStore& Panel() { return *hud.store.Get(); }
  // A reference cannot be null, so a missing row is recorded as a failure and the list itself is
  // handed back.
  Engine::Object& Row(std::size_t i) {
    Engine::Object* row = Find("Store/Box/Donations").Child(i);
    EXPECT_TRUE(row) << "no donation row " << i;
    return row ? *row : Find("Store/Box/Donations");
  }
  // Goes by index because the rows share one name, and a path such as "Donations/Donation" reaches
  // only the first of them.
  void Buy(std::size_t i) { ClickOn(*FindPath(Row(i), "Buy")); }
  // A hidden box may still hold its last text, so visibility is asked first and a marker stands
  // for no message.
  std::string Shown() { return box->IsVisible() ? TextAt("MessageBox/Box/Message") : std::string("(no message)"); }
  void CloseMessage() {
    box->ForceCloseNoEnd();
    engine->Frame();
  }
  static std::string T(const char* key) { return TranslationManager::GetTranslationOrKey(key); }
  // Raises the turn number alone and lets one frame pass. No turn is played here, so this step
  // adds no income to the figures under test.
  void NextTurn() {
    ++Game::Global::party->turnNumber;
    engine->Frame();
  }
};

TEST_F(StorePanel, TheTabOpensTheStoreWithItsDonationsAndVideos) {
  Open(true);
  ASSERT_FALSE(Panel().IsShown());
  Click("StoreTab/Open");
  ASSERT_TRUE(Panel().IsShown());
  EXPECT_EQ(TextAt("Store/Box/Videos/Gold/Label"), "Watch a video: +" + std::to_string(kVideoGold) + " gold");
  EXPECT_EQ(TextAt("Store/Box/Status"), "") << "the store sells";
  ASSERT_EQ(Find("Store/Box/Donations").ChildCount(), Game::kDonationProducts.size());
  // The build without a store titles the same row "Donation 1", so this wording shows that the
  // simulated store filled it in.
  EXPECT_EQ(TextAt("Store/Box/Donations/Donation/Title"), "Donate 1");
  EXPECT_EQ(TextAt("Store/Box/Donations/Donation/Buy/Price"), "1.00 EUR");
  Picture(Panel());
  Click("Store/Box/Close");
  EXPECT_FALSE(Panel().IsShown());
}

TEST_F(StorePanel, ADonationThanksAndItsRowCannotBeBoughtAgain) {
  Open(true);
  Click("StoreTab/Open");
  Buy(3);  // donate5
  engine->Frame();
  EXPECT_EQ(Shown(), T("Thank you for your donation"));
  // Comparing the whole list checks the result and also that there was exactly one purchase.
  EXPECT_EQ(store->answers, std::vector<Game::PurchaseAnswer>{Game::PurchaseAnswer::Complete});
  const DonationRow& bought = Panel().Rows().at(3);
  EXPECT_EQ(bought.productId, "com.kelvarin.vdn2.donate5");
  EXPECT_FALSE(bought.buyable);
  EXPECT_EQ(TextAt("Store/Box/Donations/Donation/Description"), "Thanks for 1") << "the others keep theirs";
  EXPECT_EQ(FindPath(Row(3), "Description")->GetComponent<Engine::Ui::Text>()->GetText(), T("Already bought. Thank you"));
  EXPECT_FALSE(FindPath(Row(3), "Buy")->GetComponent<Engine::Ui::Button>()->Interactable());
  // The thanks must be gone before the second try, or Shown would return the old message and hide
  // whether a new one came.
  CloseMessage();
  Buy(3);
  EXPECT_EQ(store->answers.size(), 1u) << "a bought donation is not sold twice";
  EXPECT_EQ(Shown(), "(no message)");
}

TEST_F(StorePanel, AFailedDonationSaysWhyAndRestoringSaysItIsDone) {
  Open(true);
  Click("StoreTab/Open");
  // The first two reasons have a wording of their own, while a duplicate transaction gets the
  // general purchase error.
  const std::pair<Game::PurchaseFailureReason, std::string> cases[] = {
      {Game::PurchaseFailureReason::PaymentDeclined, "Error: Payment Declined"},
      {Game::PurchaseFailureReason::UserCancelled, "Error: Cancelled"},
      {Game::PurchaseFailureReason::DuplicateTransaction, T("Purchase Error")},
  };
  for (const auto& [reason, text] : cases) {
    SCOPED_TRACE(text);
    store->nextFailure = reason;
    Buy(0);
    EXPECT_EQ(Shown(), text);
    // A failed purchase leaves the row for sale, which is also what lets each round press row 0
    // again.
    EXPECT_TRUE(Panel().Rows().at(0).buyable);
    CloseMessage();
  }
  Click("Store/Box/Restore");
  EXPECT_TRUE(store->restored);
  EXPECT_EQ(Shown(), "Restore completed");
}

TEST_F(StorePanel, OneVideoATurnAndOnlyAWatchedOneRewards) {
  Open(true);
  Game::Player& user = Game().User();
  Click("StoreTab/Open");
  videos->next = Game::AdResult::Skipped;
  const int gold = user.gold;
  Click("Store/Box/Videos/Gold");
  EXPECT_EQ(user.gold, gold) << "a skipped video gives nothing";
  videos->next = Game::AdResult::Finished;
  // The skipped video did not use up the turn: this second one still plays and pays.
  Click("Store/Box/Videos/Gold");
  EXPECT_EQ(user.gold, gold + kVideoGold);
  // The limit is shared by both rewards, so gold taken this turn also blocks research. The count
  // of 2 below is the skipped and the finished video; the blocked press started none.
  Click("Store/Box/Videos/Research");
  EXPECT_EQ(Shown(), T("You can see an advertisement once per turn."));
  EXPECT_EQ(videos->shown, 2);
  CloseMessage();
  NextTurn();
  // Read after the turn has moved on, so that only the video lies between this figure and the
  // check.
  const int points = user.searchPoints;
  Click("Store/Box/Videos/Research");
  EXPECT_EQ(videos->shown, 3);
  // The points went to the research, which may have completed it and started from 0.
  EXPECT_TRUE(user.searchPoints == points + kVideoResearch || user.searchPoints == 0) << user.searchPoints;
}

TEST_F(StorePanel, AWatchedVideoInANetworkGameTellsTheOtherDevices) {
  Open(true);
  Net::VDNClient client;  // records what it would send
  Game().party->mode = Game::PartyModeEnum::Lan;
  // Counts over everything sent so far, so the expected numbers add up through the test: 0 after
  // the skipped video, 1 after the finished one.
  const auto updates = [&] {
    return std::count_if(client.sent.begin(), client.sent.end(),
                         [](const Net::SentCommand& c) { return c.code == Net::Codes::fc_UpdatePlayer; });
  };
  Click("StoreTab/Open");
  videos->next = Game::AdResult::Skipped;
  Click("Store/Box/Videos/Gold");
  EXPECT_EQ(updates(), 0) << "nothing changed";
  videos->next = Game::AdResult::Finished;
  Click("Store/Box/Videos/Gold");
  EXPECT_EQ(updates(), 1) << "the new gold goes to the others";
  // Back to a game on one device while the client still exists; it goes out of scope before the
  // fixture is torn down.
  Game().party->mode = Game::PartyModeEnum::Standalone;
}

TEST_F(StorePanel, NotDuringAnEndOfTurn) {
  Open(true);
  world->isEndOfTurn = true;
  Click("StoreTab/Open");
  EXPECT_FALSE(Panel().IsShown());
  // The orders are called directly with valid arguments, past the closed panel, so the end of turn
  // is what refuses them.
  EXPECT_EQ(Game::Orders::WatchVideo(Game::Orders::VideoReward::Gold, kVideoGold), Game::OrderOutcome::Refused);
  EXPECT_EQ(Game::Orders::Donate(Game::kDonationProducts[0]), Game::OrderOutcome::Refused);
  EXPECT_EQ(videos->shown, 0);
  world->isEndOfTurn = false;
  Click("StoreTab/Open");
  ASSERT_TRUE(Panel().IsShown());
  world->isEndOfTurn = true;
  // The panel closes with the next frame, not at the moment the flag is set.
  engine->Frame();
  EXPECT_FALSE(Panel().IsShown()) << "an end of turn closes it";
  world->isEndOfTurn = false;
  // With the flag down again the answer is about the arguments: an unknown product and a negative
  // amount are Invalid, not Refused.
  EXPECT_EQ(Game::Orders::Donate("com.example.other"), Game::OrderOutcome::Invalid);
  EXPECT_EQ(Game::Orders::WatchVideo(Game::Orders::VideoReward::Gold, -5), Game::OrderOutcome::Invalid);
}

TEST_F(StorePanel, TheShippedBuildHasNoStoreAndSaysSo) {
  Open(false);
  Click("StoreTab/Open");
  ASSERT_TRUE(Panel().IsShown());
  EXPECT_EQ(TextAt("Store/Box/Status"), T("StoreUnavailable"));
  EXPECT_EQ(TextAt("Store/Box/Donations/Donation/Title"), "Donation 1");
  // Without a store the buttons still answer, each press leading to a message instead of a
  // purchase.
  Buy(7);
  EXPECT_EQ(Shown(), "Error: Purchasing Unavailable");
  PictureAs("StoreUnavailable");
  CloseMessage();
  Click("Store/Box/Restore");
  EXPECT_EQ(Shown(), "Error: In-App Purchase not initialized!");
  const int gold = Game().User().gold;
  Click("Store/Box/Videos/Gold");
  EXPECT_EQ(Game().User().gold, gold) << "no video is ever ready";
}

}  // namespace
}  // namespace Kelvarin::UI
