// The spies panel over a small real game: a spy of the user in his own city and one in a
// foreign city, their rows, the orders refused and taken, and a spy sent to a city
// through the destination window.
#include <gtest/gtest.h>

#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/cities/Spy.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/rules/GameData.h"
#include "tests/ui/common/ScreenFixture.h"
#include "tests/ui/common/ShownIcons.h"
#include "ui/screens/spies/SpyRows.h"
#include "ui/screens/spies/UISpies.h"
#include "world/Orders.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::SpyActionEnum;
using Testing::DrawnTexture;
using Testing::ShippedTexture;

struct SpiesPanel : Testing::ScreenFixture {
  UISpies* panel = nullptr;
  Game::City* home = nullptr;
  Game::City* second = nullptr;
  Game::City* foreign = nullptr;

  // A free land cell at least `gap` cells from every city placed so far.
  Hex::HexCell* FreeLand(int gap) {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    for (Hex::HexCell* c : grid->cells) {
      if (!c || c->IsUnderwater() || c->territory.Get()) continue;
      bool far = true;
      for (Game::City* city : {home, second, foreign})
        if (city && city->location.Get() &&
            city->location->coordinates.DistanceTo(c->coordinates, grid->Wrap()) < gap)
          far = false;
      if (far) return c;
    }
    return nullptr;
  }
  Game::City* CityFor(Game::Player& owner, const std::string& name) {
    Hex::HexCell* cell = FreeLand(5);
    if (!cell) return nullptr;
    const int width = Hex::HexGrid::Instance()->cellCountX;
    return Game().world->PlaceCity(owner, 3, name, cell->index % width, cell->index / width);
  }
  void SetUp() override {
    ASSERT_TRUE(Game().started);
    home = CityFor(Game().User(), "Home");
    second = CityFor(Game().User(), "Harbour");
    foreign = CityFor(Game().Rival(), "Elsewhere");
    ASSERT_TRUE(home && second && foreign);
    panel = stack->Open<UISpies>("screens/spies/Spies");
    ASSERT_TRUE(panel);
  }
  std::string TextAt(std::string_view path) {
    auto* t = Find(path).GetComponent<Engine::Ui::Text>();
    return t ? t->GetText() : std::string();
  }
  Engine::Ui::Dropdown& Order(const Game::Spy& spy) {
    return *Find("UISpies/Panel/List/Viewport/Content/Spy" + std::to_string(spy.id) + "/Order")
                .GetComponent<Engine::Ui::Dropdown>();
  }
};

TEST_F(SpiesPanel, RowsShowEachSpyAndOrdersAreTakenOrRefusedByWhereTheSpyStands) {
  Game::Spy* own = Game().world->PlaceSpy(*home, Game().User(), std::nullopt, false);
  Game::Spy* abroad = Game().world->PlaceSpy(*foreign, Game().User(), std::nullopt, false);
  ASSERT_TRUE(own && abroad);
  abroad->level = 2;
  abroad->xp = 5;
  ASSERT_EQ(Game::SpiesListSlot::Instance(), panel);
  Game::SpiesListSlot::Instance()->Show();
  ASSERT_TRUE(panel->IsShown());
  const std::string row = "UISpies/Panel/List/Viewport/Content/Spy" + std::to_string(abroad->id);
  EXPECT_EQ(TextAt(row + "/Level"), "2");
  EXPECT_EQ(TextAt(row + "/City"), "Elsewhere");
  EXPECT_EQ(TextAt(row + "/Action"), "DefendCity");
  EXPECT_EQ(Order(*abroad).Value(), Kelvarin::ToInt(SpyActionEnum::DefendCity));
  // The city it stands in as its size's picture in the owner's era, beside the owner's
  // civilization.
  ASSERT_NE(ShippedTexture(CityStageIcon(*foreign)), nullptr) << CityStageIcon(*foreign);
  EXPECT_EQ(DrawnTexture(Find(row + "/CityIcon")), ShippedTexture(CityStageIcon(*foreign)));
  ASSERT_NE(ShippedTexture(CivilizationIcon(Game().Rival())), nullptr) << CivilizationIcon(Game().Rival());
  EXPECT_EQ(DrawnTexture(Find(row + "/CityOwner")), ShippedTexture(CivilizationIcon(Game().Rival())));
  Picture(*panel);

  // At home only DefendCity and MoveToCity: Surveillance puts the selector back.
  Order(*own).SetValue(Kelvarin::ToInt(SpyActionEnum::Surveillance));
  engine->Frame();
  EXPECT_EQ(own->currentAction, SpyActionEnum::DefendCity);
  EXPECT_EQ(Order(*own).Value(), Kelvarin::ToInt(SpyActionEnum::DefendCity));
  // Abroad a mission is taken; the row shows it and its selector locks for its turns.
  Order(*abroad).SetValue(Kelvarin::ToInt(SpyActionEnum::Sabotage));
  engine->Frame();
  EXPECT_EQ(abroad->currentAction, SpyActionEnum::Sabotage);
  EXPECT_EQ(abroad->nbTurnsLeft, 6);
  EXPECT_EQ(TextAt(row + "/Action"), "Sabotage");
  EXPECT_EQ(TextAt(row + "/Turns"), "6");
  EXPECT_FALSE(Order(*abroad).Interactable());
  EXPECT_EQ(Game::Orders::SpyOrder(*abroad, SpyActionEnum::Nothing, nullptr), Game::OrderOutcome::Invalid);
  EXPECT_EQ(abroad->currentAction, SpyActionEnum::Sabotage);
  // Nothing is taken while the turn ends.
  Game().world->isEndOfTurn = true;
  EXPECT_EQ(Game::Orders::SpyOrder(*own, SpyActionEnum::DefendCity, nullptr), Game::OrderOutcome::Refused);
  Game().world->isEndOfTurn = false;
}

TEST_F(SpiesPanel, ASpyIsSentToACityChosenInTheDestinationWindow) {
  Game::Spy* spy = Game().world->PlaceSpy(*home, Game().User(), std::nullopt, false);
  ASSERT_TRUE(spy);
  // The rival is met, and the user sees his city.
  std::shared_ptr<Game::Diplomacy> relation = Game().User().GetDiplomacy(Game().Rival());
  ASSERT_TRUE(relation);
  relation->diplomacy = Game::GameData::instance->GetDiplomacyType(Game::DiplomacyTypeEnum::None);
  Game().User().visibility[static_cast<std::size_t>(foreign->location->index)] = true;
  Game().User().visibility[static_cast<std::size_t>(second->location->index)] = true;

  panel->Show();
  Order(*spy).SetValue(Kelvarin::ToInt(SpyActionEnum::MoveToCity));
  engine->Frame();
  ASSERT_TRUE(panel->DestinationShown());
  EXPECT_EQ(spy->currentAction, SpyActionEnum::DefendCity) << "nothing changes before a city is chosen";
  // The user's own cities first, without the one the spy stands in.
  const std::string cities = "UISpies/Destination/Cities/Viewport/Content/";
  EXPECT_EQ(FindPath(stack->GetObject(), cities + "City" + std::to_string(home->id)), nullptr);
  EXPECT_EQ(TextAt(cities + "City" + std::to_string(second->id) + "/Name"), "Harbour");
  // The rival's icon lists his city with the spy's travel time.
  Click("UISpies/Destination/Players/Player" + std::to_string(Game().Rival().id));
  const std::string target = cities + "City" + std::to_string(foreign->id);
  EXPECT_EQ(TextAt(target + "/Time"), std::to_string(spy->TimeToArriveAtCity(*foreign)));
  // Each player under his civilization's picture, each city under its size's.
  for (Game::Player* p : {&Game().User(), &Game().Rival()}) {
    ASSERT_NE(ShippedTexture(CivilizationIcon(*p)), nullptr);
    EXPECT_EQ(DrawnTexture(Find("UISpies/Destination/Players/Player" + std::to_string(p->id) + "/Icon")),
              ShippedTexture(CivilizationIcon(*p)));
  }
  EXPECT_EQ(DrawnTexture(Find(target + "/Icon")), ShippedTexture(CityStageIcon(*foreign)));
  PictureAs("SpiesDestination");
  const int turns = spy->TimeToArriveAtCity(*foreign);
  Click(target);
  EXPECT_FALSE(panel->DestinationShown());
  EXPECT_EQ(spy->currentAction, SpyActionEnum::MoveToCity);
  EXPECT_EQ(spy->city.Get(), foreign);
  EXPECT_EQ(spy->nbTurnsLeft, turns);
  EXPECT_EQ(TextAt("UISpies/Panel/List/Viewport/Content/Spy" + std::to_string(spy->id) + "/City"), "Elsewhere");
}

TEST_F(SpiesPanel, ACityIsPicturedByItsSizesStageInItsOwnersEra) {
  // Stages start at sizes 1, 4, 8, 12, 16 and 24; past the last the last one stays.
  struct Case {
    Game::EraEnum era;
    int size;
    const char* icon;
  };
  for (const Case& c : {Case{Game::EraEnum::Ancient, 3, "Icons/Cities/Ancient0"},
                        Case{Game::EraEnum::Ancient, 4, "Icons/Cities/Ancient1"},
                        Case{Game::EraEnum::Medieval, 9, "Icons/Cities/Medieval2"},
                        Case{Game::EraEnum::Modern, 40, "Icons/Cities/Modern5"}}) {
    Game().Rival().era = c.era;
    foreign->size = c.size;
    EXPECT_EQ(CityStageIcon(*foreign), c.icon) << c.size;
  }
  // A spy in a city no one owns any more shows no city picture.
  Game::Player* owner = foreign->player;
  foreign->player = nullptr;
  EXPECT_EQ(CityStageIcon(*foreign), "");
  foreign->player = owner;
}

TEST(SpyRows, AnUnmetPlayerAndTheBarbariansGetNoIconAndTheUserComesFirst) {
  Game::Party party;
  auto user = std::make_shared<Game::Player>();
  auto met = std::make_shared<Game::Player>();
  auto unmet = std::make_shared<Game::Player>();
  auto barbarians = std::make_shared<Game::Player>();
  barbarians->control = Game::PlayerControlEnum::Barbarian;
  party.players = {met, unmet, user, barbarians};
  Game::DiplomacyType none{"None", Game::DiplomacyTypeEnum::None, ""};
  for (const auto& other : {met, unmet, barbarians}) {
    auto d = std::make_shared<Game::Diplomacy>();
    d->player1 = user;
    d->player2 = other;
    if (other != unmet) d->diplomacy = &none;
    user->diplomacies.push_back(d);
  }
  EXPECT_EQ(DestinationPlayers(party, *user), (std::vector<Game::Player*>{user.get(), met.get()}));
}

}  // namespace
}  // namespace Kelvarin::UI
