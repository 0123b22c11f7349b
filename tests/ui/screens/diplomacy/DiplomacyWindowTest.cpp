// Negotiations driven through the window as a player would: peace, open borders and a
// technology for gold proposed to the computer player, who answers at once; accepted
// terms are applied and refused ones change nothing. And the computer player's own offer
// to the user, answered in the window while the world tells the computer players it is
// open.
#include <gtest/gtest.h>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"
#include "model/party/Diplomacy.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "net/Protocol.h"
#include "net/VDNClient.h"
#include "tests/ui/screens/OtherPlayersFixture.h"
#include "ui/common/Sprites.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::DiplomacyTypeEnum;

struct Negotiating : Testing::OtherPlayersFixture {
  std::shared_ptr<Game::Diplomacy> relation;
  Negotiating() { relation = user->GetDiplomacy(*rival); }
  // From the player list, as the user opens it.
  void OpenWithRival() {
    Game::PlayersListSlot::Instance()->Show();
    engine->Frame();
    Click("UIPlayers/Box/List/Borin");
    ASSERT_TRUE(diplomacy->IsShown());
  }
  std::vector<std::string> Side(const char* side) { return Labels(std::string("UIDiplomacy/Box/") + side + "/List"); }
};

TEST_F(Negotiating, PeaceIsMadeWithAWeakerEnemyAndRefusedWithOpenBordersAttached) {
  Relate(*user, *rival, DiplomacyTypeEnum::War);
  user->powerScore = 100;
  rival->powerScore = 20;
  relation->affinity = 0;

  // Peace with open borders: an enemy never opens his borders.
  OpenWithRival();
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Make a deal?");
  // The partner's flag is its civilization's shipped flag.
  ASSERT_TRUE(rival->civilization);
  const std::optional<Engine::Ui::Sprite> flag = IconSprite(rival->civilization->countryIcon);
  ASSERT_TRUE(flag) << rival->civilization->countryIcon;
  EXPECT_EQ(Find("UIDiplomacy/Box/Flag").GetComponent<Engine::Ui::Image>()->GetSprite().texture, flag->texture);
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Buttons/Send"));
  EXPECT_FALSE(Shown("UIDiplomacy/Box/Buttons/Accept"));
  Click("UIDiplomacy/Box/Menu/Treaty");
  ASSERT_TRUE(Shown("UIDiplomacy/TreatyWindow"));
  EXPECT_EQ(TextAt("UIDiplomacy/TreatyWindow/Box/Current"), "War");
  Click("UIDiplomacy/TreatyWindow/Box/Choices/None");
  EXPECT_FALSE(Shown("UIDiplomacy/TreatyWindow"));
  Click("UIDiplomacy/Box/Menu/OpenBorders");
  EXPECT_EQ(Side("Yours"), (std::vector<std::string>{"Peace", "Open borders"}));
  EXPECT_EQ(Side("Theirs"), (std::vector<std::string>{"Open borders"}));
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Menu/Treaty"));
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Menu/OpenBorders"));
  ASSERT_TRUE(Usable("UIDiplomacy/Box/Buttons/Send"));
  Click("UIDiplomacy/Box/Buttons/Send");
  ASSERT_TRUE(diplomacy->Proposition());
  EXPECT_EQ(diplomacy->Proposition()->isAccepted, std::optional<bool>(false));
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Rejected");
  EXPECT_EQ(RelationOf(*user, *rival), DiplomacyTypeEnum::War);
  EXPECT_FALSE(relation->openBorders);
  EXPECT_EQ(relation->affinity, -1) << "a refused offer lowers the pair's affinity";
  EXPECT_FALSE(Shown("UIDiplomacy/Box/Buttons/Send"));
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Menu/Gold"));
  Click("UIDiplomacy/Box/Buttons/Close");
  EXPECT_FALSE(diplomacy->IsShown());

  // Peace alone: twice as strong, asking nothing, the user gets it.
  OpenWithRival();
  Click("UIDiplomacy/Box/Menu/Treaty");
  Click("UIDiplomacy/TreatyWindow/Box/Choices/None");
  EXPECT_EQ(Side("Yours"), std::vector<std::string>{"Peace"});
  Click("UIDiplomacy/Box/Buttons/Send");
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Accepted");
  EXPECT_EQ(RelationOf(*user, *rival), DiplomacyTypeEnum::None);
  EXPECT_EQ(RelationOf(*rival, *user), DiplomacyTypeEnum::None) << "one record for the pair";
  EXPECT_EQ(relation->affinity, 0);
  EXPECT_EQ(relation->nbTurns, 0);
  PictureAs("UIDiplomacy-Answered");
  Click("UIDiplomacy/Box/Buttons/Close");
}

TEST_F(Negotiating, ATechnologyIsBoughtForEnoughGoldAndRefusedForNothing) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  const Game::TechnologyType& tech = *user->GetTechnologiesToResearch().front();
  rival->AddTechnology(tech);
  rival->gold = 10;

  // Asked for nothing in return: refused, nothing moves.
  user->gold = 0;
  OpenWithRival();
  Click("UIDiplomacy/Box/Menu/Technology");
  ASSERT_TRUE(Shown("UIDiplomacy/TechWindow"));
  ASSERT_EQ(Rows("UIDiplomacy/TechWindow/Box/Theirs/List"), std::vector<std::string>{tech.name});
  Click("UIDiplomacy/TechWindow/Box/Theirs/List/" + tech.name);
  EXPECT_EQ(TextAt("UIDiplomacy/TechWindow/Box/TheirSelected"), Utils::TranslationManager::GetTranslationOrKey(tech.name));
  Click("UIDiplomacy/TechWindow/Box/Buttons/Ok");
  Click("UIDiplomacy/Box/Buttons/Send");
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Rejected");
  EXPECT_FALSE(user->KnowsTechnology(tech.type));
  EXPECT_EQ(rival->gold, 10);
  Click("UIDiplomacy/Box/Buttons/Close");

  // Three times its cost in gold: always worth it to the seller.
  user->gold = 3 * tech.cost;
  OpenWithRival();
  Click("UIDiplomacy/Box/Menu/Technology");
  Click("UIDiplomacy/TechWindow/Box/Theirs/List/" + tech.name);
  Click("UIDiplomacy/TechWindow/Box/Buttons/Ok");
  Click("UIDiplomacy/Box/Menu/Gold");
  ASSERT_TRUE(Shown("UIDiplomacy/GoldWindow"));
  // The partner's slider first, then the user's: only the last one moved keeps a value.
  Drag("UIDiplomacy/GoldWindow/Box/TheirGold", {400, 0});
  Drag("UIDiplomacy/GoldWindow/Box/YourGold", {400, 0});
  EXPECT_EQ(TextAt("UIDiplomacy/GoldWindow/Box/YourGoldValue"), std::to_string(3 * tech.cost));
  EXPECT_EQ(TextAt("UIDiplomacy/GoldWindow/Box/TheirGoldValue"), "0");
  Click("UIDiplomacy/GoldWindow/Box/Buttons/Ok");
  EXPECT_EQ(Side("Yours"), std::vector<std::string>{std::to_string(3 * tech.cost)});
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Menu/Gold"));
  PictureAs("UIDiplomacy-Offer");
  Click("UIDiplomacy/Box/Buttons/Send");
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Accepted");
  EXPECT_TRUE(user->KnowsTechnology(tech.type));
  EXPECT_EQ(user->gold, 0);
  EXPECT_EQ(rival->gold, 10 + 3 * tech.cost);
  Click("UIDiplomacy/Box/Buttons/Close");
}

// An offer the game does not take says why in the message box; the window stays on the
// offer, which changes nothing.
TEST_F(Negotiating, AnOfferOfGoldNoLongerHeldIsRefusedWithItsReason) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  const Game::TechnologyType& tech = *user->GetTechnologiesToResearch().front();
  rival->AddTechnology(tech);
  rival->gold = 10;
  user->gold = 3 * tech.cost;
  OpenWithRival();
  Click("UIDiplomacy/Box/Menu/Technology");
  Click("UIDiplomacy/TechWindow/Box/Theirs/List/" + tech.name);
  Click("UIDiplomacy/TechWindow/Box/Buttons/Ok");
  Click("UIDiplomacy/Box/Menu/Gold");
  Drag("UIDiplomacy/GoldWindow/Box/YourGold", {400, 0});
  Click("UIDiplomacy/GoldWindow/Box/Buttons/Ok");
  user->gold = 1;  // spent meanwhile
  Click("UIDiplomacy/Box/Buttons/Send");
  ASSERT_TRUE(box->IsVisible());
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), Utils::TranslationManager::GetTranslationOrKey("OfferRefusedTitle"));
  EXPECT_EQ(TextAt("MessageBox/Box/Message"), Utils::TranslationManager::GetTranslationOrKey("OfferRefusedYourGold"));
  EXPECT_NE(TextAt("MessageBox/Box/Message"), "OfferRefusedYourGold");
  PictureAs("UIDiplomacy-OfferRefused");
  EXPECT_FALSE(diplomacy->Proposition()) << "nothing was proposed";
  EXPECT_TRUE(Shown("UIDiplomacy/Box/Buttons/Send"));
  EXPECT_FALSE(user->KnowsTechnology(tech.type));
  EXPECT_EQ(user->gold, 1);
  EXPECT_EQ(rival->gold, 10);
}

TEST_F(Negotiating, OpenBordersAreSometimesRefusedAndOnceAcceptedOpen) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  user->gold = rival->gold = 0;
  int refused = 0;
  for (int attempt = 0; attempt < 80 && !relation->openBorders; ++attempt) {
    OpenWithRival();
    Click("UIDiplomacy/Box/Menu/OpenBorders");
    Click("UIDiplomacy/Box/Buttons/Send");
    ASSERT_TRUE(diplomacy->Proposition() && diplomacy->Proposition()->isAccepted.has_value());
    if (!*diplomacy->Proposition()->isAccepted) {
      ++refused;
      EXPECT_FALSE(relation->openBorders);
      EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Rejected");
    }
    Click("UIDiplomacy/Box/Buttons/Close");
  }
  EXPECT_TRUE(relation->openBorders);
  EXPECT_EQ(relation->affinity, 1 - refused);
  // Open now: nothing more to ask.
  OpenWithRival();
  EXPECT_FALSE(Usable("UIDiplomacy/Box/Menu/OpenBorders"));
}

TEST_F(Negotiating, TheComputersOfferIsAnsweredInTheWindowWhileTheWorldSaysItIsOpen) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  user->gold = 5;
  rival->gold = 60;
  auto offer = std::make_shared<Game::DiplomacyProposition>();
  offer->fromPlayer = game->party->players[1];
  offer->toPlayer = game->party->players[0];
  offer->fromPlayerGold = 40;
  offer->diplomacy = DiplomacyTypeEnum::Friend;
  EXPECT_FALSE(world->IsDiplomacyWindowOpen());
  // As the computer player's strategy step shows it, then waits while the window is open.
  world->ShowDiplomacy(offer);
  engine->Frame();
  EXPECT_TRUE(world->IsDiplomacyWindowOpen());
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Borin wants to make a deal");
  EXPECT_EQ(Side("Theirs"), (std::vector<std::string>{"Friendship", "40"}));
  EXPECT_TRUE(Side("Yours").empty());
  EXPECT_TRUE(Shown("UIDiplomacy/Box/Buttons/Accept"));
  EXPECT_FALSE(Shown("UIDiplomacy/Box/Buttons/Send"));
  PictureAs("UIDiplomacy-Received");
  Click("UIDiplomacy/Box/Buttons/Accept");
  EXPECT_FALSE(world->IsDiplomacyWindowOpen());
  EXPECT_EQ(offer->isAccepted, std::optional<bool>(true));
  EXPECT_EQ(user->gold, 45);
  EXPECT_EQ(rival->gold, 20);
  EXPECT_EQ(RelationOf(*user, *rival), DiplomacyTypeEnum::Friend);

  // Closed without an answer: refused, nothing changes.
  auto second = std::make_shared<Game::DiplomacyProposition>(*offer);
  second->isAccepted.reset();
  second->diplomacy = DiplomacyTypeEnum::Ally;
  world->ShowDiplomacy(second);
  engine->Frame();
  Click("UIDiplomacy/Box/Buttons/Close");
  EXPECT_EQ(second->isAccepted, std::optional<bool>(false));
  EXPECT_EQ(user->gold, 45);
  EXPECT_EQ(RelationOf(*user, *rival), DiplomacyTypeEnum::Friend);
  EXPECT_FALSE(world->IsDiplomacyWindowOpen());
}

TEST_F(Negotiating, ADeclarationOfWarCanOnlyBeReadAndClosingItDeclaresTheWar) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  auto war = std::make_shared<Game::DiplomacyProposition>();
  war->fromPlayer = game->party->players[1];
  war->toPlayer = game->party->players[0];
  war->diplomacy = DiplomacyTypeEnum::War;
  // It may come while the end of the turn holds the input lock: the answer is still taken.
  world->isEndOfTurn = true;
  world->ShowDiplomacy(war);
  engine->Frame();
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Message"), "Borin declares war on you");
  EXPECT_FALSE(Shown("UIDiplomacy/Box/Buttons/Accept"));
  EXPECT_FALSE(Shown("UIDiplomacy/Box/Buttons/Reject"));
  Press(Engine::Ui::Key::Escape);
  EXPECT_FALSE(diplomacy->IsShown());
  EXPECT_EQ(war->isAccepted, std::optional<bool>(true));
  EXPECT_EQ(RelationOf(*user, *rival), DiplomacyTypeEnum::War);
  world->isEndOfTurn = false;
}

TEST_F(Negotiating, InANetworkGameTheOfferIsSentAndTheUserWaits) {
  Net::VDNClient client;
  game->party->mode = Game::PartyModeEnum::Lan;
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  OpenWithRival();
  Click("UIDiplomacy/Box/Menu/OpenBorders");
  Click("UIDiplomacy/Box/Buttons/Send");
  EXPECT_FALSE(diplomacy->IsShown());
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].code, Net::Codes::fc_SendDiplomacyOffer);
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(TextAt("MessageBox/Box/Title"), "Offer Sent");
  EXPECT_FALSE(relation->openBorders);

  // The partner's answer to the user's offer arrives; reading it ends the exchange.
  auto answered = diplomacy->Offer().Proposition();
  answered->openBorders = true;
  answered->isAccepted = true;
  diplomacy->Show(answered);
  client.sent.clear();
  Click("UIDiplomacy/Box/Buttons/Close");
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].code, Net::Codes::fc_SendDiplomacyEnd);
  game->party->mode = Game::PartyModeEnum::Standalone;
}

}  // namespace
}  // namespace Kelvarin::UI
