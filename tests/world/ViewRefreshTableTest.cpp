// Every source of change takes the one refresh path: the user's orders, a computer
// player's moves, commands received from another device and the end of turn each mark
// what they touched where they touch it, and each view showing the change refreshes once
// in that frame's batch, nothing else.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/CombatSystem.h"
#include "ai/UnitDecision.h"
#include "codec/Json.h"
#include "model/cities/Spy.h"
#include "model/party/Diplomacy.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Settings.h"
#include "model/services/ViewRefresh.h"
#include "tests/support/TestWorld.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/Orders.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Game {
namespace {

using Testing::TestWorld;
using Testing::WorldOptions;

const char* KindName(View v) {
  switch (v) {
    case View::EndOfTurn: return "end of turn";
    case View::UnitCard: return "unit card";
    case View::CityScreen: return "city screen";
    case View::CityList: return "city list";
    case View::UnitList: return "unit list";
    case View::SpyList: return "spy list";
    case View::PlayerList: return "player list";
    case View::ResourceBar: return "top bar";
    case View::Map: return "map";
    case View::Count: break;
  }
  return "?";
}

// The scene with a user and a rival on another device, each with a city, a unit and a
// spy; the interface stands in as listeners: a row per record for the row kinds, one
// listener for the top bar and one for the end-of-turn button, each counting its
// refreshes by name ("city list: user city").
struct Scene {
  TestWorld w;
  HexWorld* world = nullptr;
  UIEndOfTurn* button = nullptr;
  Player* user = nullptr;
  Player* rival = nullptr;
  City* userCity = nullptr;
  City* rivalCity = nullptr;
  Unit* userUnit = nullptr;
  Unit* rivalUnit = nullptr;
  Spy* userSpy = nullptr;
  Spy* rivalSpy = nullptr;
  std::map<std::string, int> refreshed;
  std::vector<Engine::Registration> listening;

  Scene() {
    Engine::Engine& e = w.engine();
    world = &e.CreateObject("HexWorld").AddComponent<HexWorld>();
    button = &e.CreateObject("UIEndOfTurn").AddComponent<UIEndOfTurn>();
    world->uiEndOfTurn = button;
    CombatSystem::SetInstance(&e.CreateObject("Combat").AddComponent<CombatSystem>());
    user = &w.AddPlayer(1, "this-device");
    rival = &w.AddPlayer(2, "other-device");
    rival->control = PlayerControlEnum::Human;
    w.Relate(*user, *rival, DiplomacyTypeEnum::None);
    userCity = &w.AddCity(*user, {&w.Cell(4, 4)}, 1);
    rivalCity = &w.AddCity(*rival, {&w.Cell(12, 8)}, 2);
    userCity->SetSize(1);
    rivalCity->SetSize(1);
    userUnit = &w.AddUnit(UnitTypeEnum::Warrior, *user, 6, 4);
    rivalUnit = &w.AddUnit(UnitTypeEnum::Warrior, *rival, 12, 10);
    userSpy = world->PlaceSpy(*userCity, *user, 7, true);
    rivalSpy = world->PlaceSpy(*rivalCity, *rival, 8, true);
    Row(View::CityList, userCity, "user city");
    Row(View::CityList, rivalCity, "rival city");
    Row(View::CityScreen, userCity, "user city");
    Row(View::UnitList, userUnit, "user unit");
    Row(View::UnitList, rivalUnit, "rival unit");
    Row(View::UnitCard, userUnit, "user unit");
    Row(View::SpyList, userSpy, "user spy");
    Row(View::SpyList, rivalSpy, "rival spy");
    Row(View::PlayerList, user, "user");
    Row(View::PlayerList, rival, "rival");
    Whole(View::ResourceBar);
    Whole(View::EndOfTurn);
    Whole(View::Map);
    ViewRefresh::RunPending();
    refreshed.clear();
  }
  void Row(View v, const void* record, const std::string& name) {
    listening.push_back(ViewRefresh::Listen(v, record, [this, v, name] { ++refreshed[std::string(KindName(v)) + ": " + name]; }));
  }
  void Whole(View v) {
    listening.push_back(ViewRefresh::Listen(v, [this, v] { ++refreshed[KindName(v)]; }));
  }
  // One frame's batch: who refreshed, and how often.
  std::map<std::string, int> Frame() {
    refreshed.clear();
    ViewRefresh::RunPending();
    return std::exchange(refreshed, {});
  }
  std::shared_ptr<DiplomacyProposition> Offer(Player& from, Player& to, int gold) {
    auto p = std::make_shared<DiplomacyProposition>();
    p->fromPlayer = w.Shared(from);
    p->toPlayer = w.Shared(to);
    p->diplomacy = DiplomacyTypeEnum::Friend;
    p->fromPlayerGold = gold;
    p->isAccepted = true;
    return p;
  }
};

using Refreshed = std::map<std::string, int>;

struct Case {
  const char* source;
  const char* change;
  std::function<void(Scene&)> apply;
  Refreshed expected;
};

std::vector<Case> Table() {
  // A research the player may start, read once the scene's rules are in.
  const auto tech = [](const Player& p) -> const TechnologyType& {
    const std::vector<const TechnologyType*> open = p.GetTechnologiesToResearch();
    EXPECT_FALSE(open.empty());
    return *open.front();
  };
  return {
      // The user's orders.
      {"the user's order", "a city renamed", [](Scene& s) { EXPECT_EQ(Orders::Rename(*s.userCity, "Ashford"), OrderOutcome::Done); },
       {{"city list: user city", 1}, {"city screen: user city", 1}}},
      {"the user's order", "a unit defends",
       [](Scene& s) { EXPECT_EQ(Orders::StandingOrder(*s.userUnit, UnitActionEnum::Defend), OrderOutcome::Done); },
       {{"unit list: user unit", 1}, {"unit card: user unit", 1}, {"end of turn", 1}}},
      {"the user's order", "gold and research",
       [tech](Scene& s) {
         s.user->gold = 100;
         EXPECT_EQ(Orders::Research(tech(*s.user)), OrderOutcome::Done);
       },
       {{"top bar", 1}, {"player list: user", 1}, {"end of turn", 1}}},
      {"the user's order", "a spy's order",
       [](Scene& s) { EXPECT_EQ(Orders::SpyOrder(*s.userSpy, SpyActionEnum::MoveToCity, s.rivalCity), OrderOutcome::Done); },
       {{"spy list: user spy", 1}}},
      {"the user's order", "a relation", [](Scene& s) { s.world->AcceptDiplomacyProposition(*s.Offer(*s.rival, *s.user, 0)); },
       {{"player list: user", 1}, {"player list: rival", 1}}},
      // A computer player's turn goes through the same setters and map operations; what
      // it changes of its own shows on no view of the user's but its own rows.
      {"a computer player", "its city grows and loses hit points",
       [](Scene& s) {
         s.rivalCity->SetSize(3);
         s.rivalCity->SetCurrentHP(1);
       },
       {{"city list: rival city", 1}}},
      {"a computer player", "its unit moves and is wounded",
       [](Scene& s) {
         s.rivalUnit->SetCurrentMovePoints(0);
         s.rivalUnit->SetCurrentHitPoints(1);
       },
       {{"unit list: rival unit", 1}}},
      {"a computer player", "its unit's next order chosen",
       [](Scene& s) {
         s.rivalUnit->currentAction = UnitActionEnum::Trade;  // an order its decisions never give
         AI::ChooseNextAction(*s.rivalUnit);
         EXPECT_NE(s.rivalUnit->currentAction, UnitActionEnum::Trade) << "the computer player gave no order";
       },
       {{"unit list: rival unit", 1}}},
      {"a computer player", "gold and research",
       [tech](Scene& s) {
         s.rival->gold += 40;
         s.rival->ShowsChanged();
         s.rival->StartResearch(tech(*s.rival));
       },
       {{"player list: rival", 1}}},
      {"a computer player", "a spy's order", [](Scene& s) { s.rivalSpy->ChangeAction(SpyActionEnum::Nothing, nullptr); },
       {{"spy list: rival spy", 1}}},
      {"a computer player", "an offer accepted with gold", [](Scene& s) { s.world->AcceptDiplomacyProposition(*s.Offer(*s.rival, *s.user, 10)); },
       {{"player list: user", 1}, {"player list: rival", 1}, {"top bar", 1}}},
      // Commands received from the other device.
      {"a received command", "a city", [](Scene& s) {
         std::string text = s.rivalCity->ToJson();
         s.rivalCity->SetCityName("Before");
         s.Frame();
         NetReplay::CityUpdated(Codec::ParseJson(text));
       },
       {{"city list: rival city", 1}}},
      {"a received command", "a unit", [](Scene& s) {
         const std::string text = s.rivalUnit->ToJson();
         s.rivalUnit->SetCurrentMovePoints(0);
         s.Frame();
         NetReplay::UnitUpdated(Codec::ParseJson(text));
       },
       {{"unit list: rival unit", 1}, {"unit card: rival unit", 0}}},
      {"a received command", "gold and research", [](Scene& s) {
         s.rival->gold = 70;
         const std::string text = s.rival->ToJson(true);
         s.rival->gold = 0;
         NetReplay::PlayerUpdated(Codec::ParseJson(text));
       },
       {{"player list: rival", 1}}},
      {"a received command", "a relation", [](Scene& s) { s.world->AcceptDiplomacyProposition(*s.Offer(*s.user, *s.rival, 0)); },
       {{"player list: user", 1}, {"player list: rival", 1}}},
      // The end of turn: whatever every player's turn changed shows once, each view once.
      {"the end of turn", "everything", [](Scene&) { ViewRefresh::RequestAll(); },
       {{"city list: user city", 1}, {"city list: rival city", 1}, {"city screen: user city", 1},
        {"unit list: user unit", 1}, {"unit list: rival unit", 1}, {"unit card: user unit", 1},
        {"spy list: user spy", 1}, {"spy list: rival spy", 1}, {"player list: user", 1},
        {"player list: rival", 1}, {"top bar", 1}, {"end of turn", 1}, {"map", 1}}},
  };
}

TEST(ViewRefreshTable, EachSourceOfChangeRefreshesTheViewsShowingItOnceAFrame) {
  for (Case& c : Table()) {
    SCOPED_TRACE(std::string(c.source) + ", " + c.change);
    Scene s;
    s.w.party->mode = PartyModeEnum::Lan;
    c.apply(s);
    std::erase_if(c.expected, [](const auto& e) { return e.second == 0; });
    EXPECT_EQ(s.Frame(), c.expected);
    EXPECT_EQ(s.Frame(), Refreshed{}) << "the next frame refreshes nothing";
  }
}

// A turn that changes many cities of the user costs one refresh of the top bar.
TEST(ViewRefreshTable, TenCitiesChangedInOneFrameRefreshTheTopBarOnce) {
  Scene s;
  std::vector<City*> cities{s.userCity};
  for (int i = 0; i < 9; ++i) cities.push_back(&s.w.AddCity(*s.user, {&s.w.Cell(i, 0)}, 10 + i));
  s.Frame();
  // The real count of each city (the test world's cities only count the calls).
  for (City* c : cities) c->City::UpdateNumbers();
  const Refreshed r = s.Frame();
  EXPECT_EQ(r.at("top bar"), 1);
  EXPECT_EQ(r.at("city list: user city"), 1);
}

// The map's view has its listener: the resource icons on the cells follow what the user
// of the device knows, so a hand-over to a user who knows no resource hides them.
TEST(ViewRefreshTable, TheMapViewShowsTheResourceIconsOfTheUserNowPlaying) {
  struct Icon : Engine::Component {};
  Scene s;
  const bool setting = Settings::showResOnMap;
  Settings::showResOnMap = true;
  s.w.party->worldParam.useFogOfWar = false;
  Hex::HexCell& cell = s.w.Cell(8, 6);
  Engine::Object& icon = s.w.engine().CreateObject("Icon");
  cell.resourceOnMap = &icon.AddComponent<Icon>();
  s.w.engine().Frame();  // the world's start
  s.Frame();
  ResourceType gold;
  gold.type = ResourceTypeEnum::Gold;
  s.w.rules->resourceTypes.push_back(gold);
  const ResourceType& resource = s.w.rules->resourceTypes.back();
  cell.SetResourceType(&resource);
  s.user->availableResources.push_back(&resource);
  ASSERT_TRUE(s.rival->availableResources.empty());
  icon.SetActive(false);

  ViewRefresh::RequestAll();  // the end of the user's turn
  EXPECT_EQ(s.Frame().at("map"), 1);
  EXPECT_TRUE(icon.ActiveSelf()) << "the user knows the resource";

  s.w.party->userPlayer = s.w.Shared(*s.rival);
  ViewRefresh::RequestAll();  // the hand-over
  EXPECT_EQ(s.Frame().at("map"), 1);
  EXPECT_FALSE(icon.ActiveSelf()) << "the new user knows no resource";
  Settings::showResOnMap = setting;
}

}  // namespace
}  // namespace Kelvarin::Game
