// The offer the negotiation window builds: which entries each menu adds and takes away,
// which buttons stay usable, the proposition the entries make and the entries a received
// proposition shows. Over the small game's two players, without widgets.
#include "ui/screens/diplomacy/Negotiation.h"

#include <gtest/gtest.h>

#include "model/party/Diplomacy.h"
#include "tests/ui/screens/OtherPlayersFixture.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::DiplomacyTypeEnum;

TEST(PartnerGold, TheMostAskedIsTheDrawnShareOfHisGoldTruncated) {
  struct Case {
    int gold, r, most;
  } const cases[] = {{2, 49, 0}, {1000, 15, 150}, {1000, 49, 490}, {1000, 99, 490}, {0, 30, 0}, {-5, 30, 0}, {99, 30, 29}};
  for (const Case& c : cases) EXPECT_EQ(PartnerGoldMaximum(c.gold, c.r), c.most) << c.gold << " at " << c.r;
}

struct Offers : Testing::OtherPlayersFixture {
  Negotiation n;
  std::shared_ptr<Game::Player> third;
  Offers() {
    Relate(*user, *rival, DiplomacyTypeEnum::None);
    user->gold = 100;
    rival->gold = 80;
    // A technology the user could learn next that the partner knows, and one the other way.
    const std::vector<const Game::TechnologyType*> next = user->GetTechnologiesToResearch();
    if (next.size() < 2) throw std::runtime_error("too few technologies to research");
    rival->AddTechnology(*next[0]);
    rival->AddTechnology(*next[1]);
    n.Open(game->party->players[0], game->party->players[1], true);
  }
  std::vector<OfferKind> Kinds(const std::vector<OfferEntry>& list) {
    std::vector<OfferKind> out;
    for (const auto& e : list) out.push_back(e.kind);
    return out;
  }
};

TEST_F(Offers, EachMenuAddsItsEntriesAndTheButtonsFollow) {
  EXPECT_TRUE(n.menu.gold && n.menu.treaty && n.menu.technology && n.menu.openBorders && n.menu.shareMaps);
  EXPECT_FALSE(n.menu.declareWar) << "no third player the partner knows";
  EXPECT_FALSE(n.menu.send);
  EXPECT_EQ(n.theirTechnologies.size(), 2u);

  // Gold: the user's slider when above 0, else the partner's; halves round to even.
  n.AddGold(0, 30.5f);
  ASSERT_EQ(n.theirs.size(), 1u);
  EXPECT_EQ(n.theirs[0].gold, 30);
  EXPECT_TRUE(n.yours.empty());
  EXPECT_FALSE(n.menu.gold);
  EXPECT_TRUE(n.menu.send);
  n.Remove(false, 0);
  EXPECT_TRUE(n.menu.gold);
  EXPECT_FALSE(n.menu.send) << "removing the last entry leaves nothing to send";
  n.AddGold(0, 0);
  EXPECT_TRUE(n.yours.empty() && n.theirs.empty());
  EXPECT_TRUE(n.menu.gold);

  // The current relation adds nothing; another one locks the treaty button.
  n.AddTreaty(DiplomacyTypeEnum::None);
  EXPECT_TRUE(n.yours.empty());
  n.AddTreaty(DiplomacyTypeEnum::Friend);
  EXPECT_EQ(Kinds(n.yours), std::vector<OfferKind>{OfferKind::Treaty});
  EXPECT_FALSE(n.menu.treaty);

  // A second technology on a side replaces the first.
  n.SetTechnology(false, *n.theirTechnologies[0]);
  n.SetTechnology(false, *n.theirTechnologies[1]);
  ASSERT_EQ(Kinds(n.theirs), std::vector<OfferKind>{OfferKind::Technology});
  EXPECT_EQ(n.theirs[0].technology, n.theirTechnologies[1]);

  // Open borders stand on both sides and go together.
  n.AddOpenBorders(true);
  EXPECT_EQ(Kinds(n.yours), (std::vector<OfferKind>{OfferKind::Treaty, OfferKind::OpenBorders}));
  EXPECT_FALSE(n.menu.openBorders);
  const std::shared_ptr<Game::DiplomacyProposition> p = n.Proposition();
  EXPECT_EQ(p->diplomacy, DiplomacyTypeEnum::Friend);
  EXPECT_EQ(p->toPlayerTech, n.theirTechnologies[1]);
  EXPECT_TRUE(p->openBorders);
  EXPECT_EQ(p->fromPlayer.get(), user);
  EXPECT_EQ(p->toPlayer.get(), rival);
  n.Remove(false, 1);
  EXPECT_EQ(Kinds(n.yours), std::vector<OfferKind>{OfferKind::Treaty});
  EXPECT_EQ(Kinds(n.theirs), std::vector<OfferKind>{OfferKind::Technology});
  EXPECT_TRUE(n.menu.openBorders);

  // War clears the offer and locks every menu; taking it back restores them by the rules.
  n.Remove(true, 0);
  n.AddTreaty(DiplomacyTypeEnum::War);
  EXPECT_EQ(Kinds(n.yours), std::vector<OfferKind>{OfferKind::Treaty});
  EXPECT_TRUE(n.theirs.empty());
  EXPECT_FALSE(n.menu.gold || n.menu.technology || n.menu.openBorders || n.menu.shareMaps || n.menu.treaty);
  EXPECT_EQ(n.Proposition()->diplomacy, DiplomacyTypeEnum::War);
  n.Remove(true, 0);
  EXPECT_TRUE(n.menu.gold && n.menu.technology && n.menu.openBorders && n.menu.treaty);
  EXPECT_FALSE(n.menu.send);
  EXPECT_EQ(n.Proposition()->diplomacy, DiplomacyTypeEnum::None) << "no treaty entry keeps the relation";
}

TEST_F(Offers, AThirdPlayerIsOfferedForWarOnlyWhenThePartnerIsAtPeaceWithHim) {
  const auto addThird = [&](const char* name, DiplomacyTypeEnum withUser, DiplomacyTypeEnum withPartner) {
    auto p = std::make_shared<Game::Player>();
    p->name = name;
    p->control = Game::PlayerControlEnum::AI;
    for (auto [other, type] : {std::pair{game->party->players[0], withUser}, std::pair{game->party->players[1], withPartner}}) {
      auto d = std::make_shared<Game::Diplomacy>();
      d->player1 = other;
      d->player2 = p;
      d->diplomacy = Rules().GetDiplomacyType(type);
      other->diplomacies.push_back(d);
      p->diplomacies.push_back(d);
    }
    game->party->players.push_back(p);
    return p;
  };
  const auto cyra = addThird("Cyra", DiplomacyTypeEnum::War, DiplomacyTypeEnum::None);
  addThird("Dag", DiplomacyTypeEnum::None, DiplomacyTypeEnum::War);
  addThird("Eir", DiplomacyTypeEnum::Friend, DiplomacyTypeEnum::Unknown);
  const auto finn = addThird("Finn", DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::Ally);
  n.InitMenu();
  ASSERT_EQ(n.playersForWar, (std::vector<std::shared_ptr<Game::Player>>{cyra, finn}));
  EXPECT_TRUE(n.menu.declareWar);
  n.AddAskForWar(0);
  n.AddAskForWar(1);
  n.AddAskForWar(7);  // out of the list: nothing
  EXPECT_EQ(n.theirs.size(), 2u);
  EXPECT_EQ(n.Proposition()->toPlayerDeclareWar, finn) << "the later one";
}

TEST_F(Offers, WithoutFogOfWarMapsAreNotSharedAndOpenBordersAreOfferedOnlyWhileClosed) {
  user->GetDiplomacy(*rival)->openBorders = true;
  n.Open(game->party->players[0], game->party->players[1], false);
  EXPECT_FALSE(n.menu.shareMaps);
  EXPECT_FALSE(n.menu.openBorders);
}

TEST_F(Offers, AReceivedPropositionShowsWhatEachSideGives) {
  Game::DiplomacyProposition p;
  p.fromPlayer = game->party->players[1];
  p.toPlayer = game->party->players[0];
  p.fromPlayerGold = 25;
  p.toPlayerTech = user->GetTechnologiesToResearch().front();
  p.diplomacy = DiplomacyTypeEnum::Friend;
  p.openBorders = true;
  std::vector<OfferEntry> yours, theirs;
  EntriesOf(p, *user, yours, theirs);
  EXPECT_EQ(Kinds(yours), (std::vector<OfferKind>{OfferKind::OpenBorders, OfferKind::Technology}));
  EXPECT_EQ(Kinds(theirs), (std::vector<OfferKind>{OfferKind::Treaty, OfferKind::OpenBorders, OfferKind::Gold}));
  EXPECT_EQ(OfferText(theirs[2]), "25");
  EXPECT_EQ(OfferText(theirs[0]), "Friendship");
  for (const auto& e : yours) EXPECT_FALSE(e.canRemove);
  // The user's own proposition, answered: his gold on his side.
  std::swap(p.fromPlayer, p.toPlayer);
  p.diplomacy = DiplomacyTypeEnum::None;
  EntriesOf(p, *user, yours, theirs);
  EXPECT_EQ(Kinds(yours), (std::vector<OfferKind>{OfferKind::OpenBorders, OfferKind::Gold}));
  EXPECT_EQ(Kinds(theirs), (std::vector<OfferKind>{OfferKind::OpenBorders, OfferKind::Technology}));
}

}  // namespace
}  // namespace Kelvarin::UI
