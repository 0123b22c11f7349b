// The player list shows the civilizations the user has met with their four scores and
// the user's relation, a row opens the negotiation, and an eliminated player's row goes;
// the relations board names who the user has met and draws every relation, his or not.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/services/TranslationManager.h"
#include "model/rules/Records.h"
#include "tests/ui/common/ShownIcons.h"
#include "tests/ui/screens/OtherPlayersFixture.h"
#include "ui/screens/players/PlayerFigures.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::DiplomacyTypeEnum;
using Testing::DrawnTexture;
using Testing::ShippedTexture;

struct PlayersList : Testing::OtherPlayersFixture {
  // A third civilization, related to each player of the party as given.
  std::shared_ptr<Game::Player> AddPlayer(const std::string& name, DiplomacyTypeEnum withUser,
                                          DiplomacyTypeEnum withRival) {
    auto p = std::make_shared<Game::Player>();
    p->id = 7;
    p->name = name;
    p->control = Game::PlayerControlEnum::AI;
    p->color = {0.9f, 0.8f, 0.2f, 1};
    for (auto [other, type] : {std::pair{user, withUser}, std::pair{rival, withRival}}) {
      auto d = std::make_shared<Game::Diplomacy>();
      d->player1 = p;
      d->player2 = game->party->players[other == user ? 0 : 1];
      d->diplomacy = Rules().GetDiplomacyType(type);
      p->diplomacies.push_back(d);
      other->diplomacies.push_back(d);
    }
    game->party->players.push_back(p);
    return p;
  }
  void OpenList() {
    Game::PlayersListSlot::Instance()->Show();
    engine->Frame();
  }
};

TEST_F(PlayersList, ShowsTheMetCivilizationsWithTheirScoresAndLosesAnEliminatedOne) {
  ASSERT_EQ(game->party->players[0].get(), user);
  OpenList();
  EXPECT_TRUE(Rows("UIPlayers/Box/List").empty()) << "nobody is met at the start of a game with fog of war";
  players->Hide();

  Relate(*user, *rival, DiplomacyTypeEnum::Friend);
  rival->powerScore = 42;
  rival->researchScore = 17;
  rival->biggerScore = 9;
  rival->widerScore = 130;
  const std::shared_ptr<Game::Player> cyra = AddPlayer("Cyra", DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::War);
  OpenList();
  ASSERT_EQ(Rows("UIPlayers/Box/List"), (std::vector<std::string>{"Borin"})) << "Cyra is not met";
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Relation"), "Friendship");
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Power"), "42");
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Research"), "17");
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Population"), "9");
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Extent"), "130");
  ASSERT_EQ(players->Listed().size(), 1u);
  EXPECT_EQ(players->Listed().front().get(), &*rival);
  // His civilization's picture and that of the relation, as shipped.
  const auto relationIcon = [&](DiplomacyTypeEnum type) { return ShippedTexture(Rules().GetDiplomacyType(type)->icon); };
  ASSERT_TRUE(rival->civilization);
  ASSERT_NE(ShippedTexture(rival->civilization->iconFile), nullptr) << rival->civilization->iconFile;
  EXPECT_EQ(DrawnTexture(Find("UIPlayers/Box/List/Borin/Icon")), ShippedTexture(rival->civilization->iconFile));
  ASSERT_NE(relationIcon(DiplomacyTypeEnum::Friend), nullptr);
  EXPECT_EQ(DrawnTexture(Find("UIPlayers/Box/List/Borin/Diplomacy")), relationIcon(DiplomacyTypeEnum::Friend));
  Picture(*players);

  rival->powerScore = 50;
  Relate(*user, *rival, DiplomacyTypeEnum::War);
  players->RefreshAllPlayers();
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Power"), "50");
  EXPECT_EQ(TextAt("UIPlayers/Box/List/Borin/Relation"), "War");
  EXPECT_EQ(DrawnTexture(Find("UIPlayers/Box/List/Borin/Diplomacy")), relationIcon(DiplomacyTypeEnum::War));

  // The world removes the eliminated player while the list is shown.
  world->RemovePlayer(*rival);
  engine->Frame();
  EXPECT_TRUE(Rows("UIPlayers/Box/List").empty());
  EXPECT_TRUE(players->Listed().empty());
  players->RemovePlayer(*rival);  // no row: nothing happens

  // A civilization without a picture is a plain badge of its player's colour.
  Relate(*user, *cyra, DiplomacyTypeEnum::None);
  cyra->civilization = nullptr;
  players->AddPlayer(cyra);
  auto* badge = Find("UIPlayers/Box/List/Cyra/Icon").GetComponent<Engine::Ui::Image>();
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->GetSprite().texture, nullptr);
  EXPECT_EQ(badge->GetColor(), Engine::Color(0.9f, 0.8f, 0.2f, 1));
  EXPECT_EQ(DrawnTexture(Find("UIPlayers/Box/List/Cyra/Diplomacy")), relationIcon(DiplomacyTypeEnum::None));
}

// A column's text is drawn whole, inside its own column: a clipped relation name (the
// longest of the shipped ones) or a header running into the next column shows.
TEST_F(PlayersList, EveryColumnHoldsItsTextWithTheLongestRelationName) {
  const Game::DiplomacyType* longest = nullptr;
  std::size_t longestLength = 0;
  for (const Game::DiplomacyType& t : Rules().diplomacyTypes) {
    const std::size_t length = Utils::TranslationManager::GetTranslationOrKey(t.name).size();
    if (t.type != DiplomacyTypeEnum::Unknown && length > longestLength) longest = &t, longestLength = length;
  }
  ASSERT_TRUE(longest);
  Relate(*user, *rival, longest->type);
  rival->powerScore = rival->researchScore = rival->biggerScore = rival->widerScore = 88888;
  OpenList();
  engine->Frame();
  ASSERT_EQ(TextAt("UIPlayers/Box/List/Borin/Relation"), Utils::TranslationManager::GetTranslationOrKey(longest->name));
  const auto fitsInOrder = [&](const std::string& at, const std::vector<std::string>& columns) {
    float lastRight = -1e9f;
    for (const std::string& column : columns) {
      Engine::Object& o = Find(at + "/" + column);
      const Engine::Ui::Rect rect = Engine::Ui::RequireRect(o).ScreenRect();
      EXPECT_GE(rect.x, lastRight) << column << " overlaps the column before it";
      lastRight = rect.x + rect.width;
      if (auto* text = o.GetComponent<Engine::Ui::Text>()) {
        EXPECT_LE(text->PreferredSize(0), Engine::Ui::RequireRect(o).GetRect().width) << column << ": \"" << text->GetText() << "\" is clipped";
      }
    }
  };
  fitsInOrder("UIPlayers/Box/List/Borin", {"Icon", "Name", "Diplomacy", "Relation", "Power", "Research", "Population", "Extent"});
  fitsInOrder("UIPlayers/Box/Header", {"Name", "Relation", "Power", "Research", "Population", "Extent"});
  // The row stays inside the window.
  const Engine::Ui::Rect box = Engine::Ui::RequireRect(Find("UIPlayers/Box")).ScreenRect();
  const Engine::Ui::Rect extent = Engine::Ui::RequireRect(Find("UIPlayers/Box/List/Borin/Extent")).ScreenRect();
  EXPECT_LE(extent.x + extent.width, box.x + box.width);
  PictureAs("UIPlayersLongestRelation");
}

TEST_F(PlayersList, ARowOpensTheNegotiationUnlessEverybodyIsAlwaysAtWar) {
  Relate(*user, *rival, DiplomacyTypeEnum::None);
  game->party->alwaysAtWar = true;
  OpenList();
  Click("UIPlayers/Box/List/Borin");
  EXPECT_FALSE(diplomacy->IsShown());
  EXPECT_TRUE(players->IsShown());
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(TextAt("MessageBox/Box/Message"),
            Utils::TranslationManager::GetTranslationOrKey("CannotContactCivilizationAlwaysAtWar"));
  box->ForceCloseNoEnd();
  engine->Frame();

  game->party->alwaysAtWar = false;
  Click("UIPlayers/Box/List/Borin");
  EXPECT_TRUE(diplomacy->IsShown());
  EXPECT_FALSE(players->IsShown());
  EXPECT_EQ(diplomacy->Offer().partner.get(), rival);
  EXPECT_EQ(TextAt("UIDiplomacy/Box/Partner"), "Borin");
}

TEST_F(PlayersList, TheBoardNamesOnlyMetPlayersAndDrawsEveryRelation) {
  const std::shared_ptr<Game::Player> cyra = AddPlayer("Cyra", DiplomacyTypeEnum::Unknown, DiplomacyTypeEnum::War);
  Relate(*user, *rival, DiplomacyTypeEnum::Ally);
  EXPECT_EQ(BoardSize(*game->party), 4) << "three players and the headers, no barbarian";
  OpenList();
  Click("UIPlayers/Box/Buttons/Board");
  ASSERT_TRUE(board->IsShown());
  EXPECT_FALSE(players->IsShown());
  // The corner, three column headers, then each row's header and its three cells.
  ASSERT_EQ(board->Cells().size(), 3u + 3u * 4u);
  EXPECT_EQ(Find("UIDiplomacies/Box/Grid").Children().size(), 1u + board->Cells().size());
  std::vector<std::string> texts;
  for (const auto& c : board->Cells()) texts.push_back(board->TextOf(c));
  const std::vector<std::string> expected = {
      "Ada", "Borin", "Unknown",          // columns
      "Ada", "", "Alliance", "Unknown",    // Ada's row: the user has not met Cyra
      "Borin", "Alliance", "", "War",      // Borin's row
      "Unknown", "Unknown", "War", ""};    // Cyra's row: her war with Borin is drawn all the same
  EXPECT_EQ(texts, expected);
  Picture(*board);
  board->Hide();

  // Met since, Cyra is named on the next opening; the board is not built again.
  Relate(*user, *cyra, DiplomacyTypeEnum::None);
  board->Show();
  engine->Frame();
  EXPECT_EQ(board->Cells().size(), 15u);
  EXPECT_EQ(board->TextOf(board->Cells()[2]), "Cyra");
  EXPECT_EQ(board->TextOf(board->Cells()[11]), "Cyra");
  EXPECT_EQ(board->TextOf(board->Cells()[6]), "Peace");
}

TEST(BoardSizes, OneBarbarianTakesTheHeadersPlace) {
  Game::Party party;
  for (auto control : {Game::PlayerControlEnum::Human, Game::PlayerControlEnum::AI, Game::PlayerControlEnum::AI,
                       Game::PlayerControlEnum::Barbarian}) {
    auto p = std::make_shared<Game::Player>();
    p->control = control;
    party.players.push_back(p);
  }
  EXPECT_EQ(BoardSize(party), 4);
  EXPECT_EQ(BoardPlayers(party).size(), 3u);
  party.players.pop_back();
  EXPECT_EQ(BoardSize(party), 4);
}

}  // namespace
}  // namespace Kelvarin::UI
