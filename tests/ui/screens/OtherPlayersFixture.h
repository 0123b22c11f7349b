/*
 * Sets up the started game before a test body runs and keeps plain pointers to its two players,
 * its world and its screens, so that tests need no lookups. The constructor works in a fixed
 * order: the game first, then the message box, then the diplomacy screens, which are read back
 * through their slots. Some helpers then put the model in a wanted state, while the path helpers
 * read what the interface shows for it. A failed set-up throws, because gtest's fatal assertions
 * cannot be used in a constructor.
 */
#pragma once
// The small real game with the screens for the other civilizations installed as the
// program installs them (trade window, negotiation window, relations board, player list)
// and the scene's message box, for the diplomacy, trade and player list tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/units/Unit.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/screens/diplomacy/DiplomacyScreens.h"
#include "ui/screens/diplomacy/UIDiplomacies.h"
#include "ui/screens/diplomacy/UIDiplomacy.h"
#include "ui/screens/players/UIPlayers.h"
#include "ui/screens/trade/UITrade.h"
#include "world/DiplomacySlots.h"
#include "world/HexWorld.h"
#include "world/ScreenSlots.h"
#include "model/enums/CityEnums.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::UI::Testing {

struct OtherPlayersFixture : ScreenFixture {
  // Borrowed pointers, filled in by the constructor; the fixture deletes none of them.
  GameWorld* game = nullptr;
  Game::Player* user = nullptr;
  Game::Player* rival = nullptr;
  Game::HexWorld* world = nullptr;
  UIMessageBox* box = nullptr;
  UITrade* trade = nullptr;
  UIDiplomacy* diplomacy = nullptr;
  UIDiplomacies* board = nullptr;
  UIPlayers* players = nullptr;

  OtherPlayersFixture() {
    game = &Game();
    if (!game->started) throw std::runtime_error("the small game did not start");
    user = &game->User();
    rival = &game->Rival();
    world = game->world;
    user->name = "Ada";
    rival->name = "Borin";
    box = stack->Open<UIMessageBox>("MessageBox");
    // The instance is a static pointer that outlives the fixture, so the destructor has to clear
    // it.
    UIMessageBox::SetInstance(box);
    // A false result is recorded as a failure but does not stop the set-up; the null check further
    // down does.
    EXPECT_TRUE(OpenDiplomacyScreens(*stack));
    // A dynamic_cast of null gives null, so an empty slot and a slot held by another type end in
    // the same check.
    trade = dynamic_cast<UITrade*>(Game::NewTradeRouteSlot::Instance());
    diplomacy = dynamic_cast<UIDiplomacy*>(Game::DiplomacyWindowSlot::Instance());
    players = dynamic_cast<UIPlayers*>(Game::PlayersListSlot::Instance());
    board = UIDiplomacies::Instance();
    if (!trade || !diplomacy || !players || !board) throw std::runtime_error("a screen did not install on its slot");
  }
  // Runs before the base class is torn down, so the static pointer is cleared before
  // ScreenFixture's own members go.
  ~OtherPlayersFixture() override { UIMessageBox::SetInstance(nullptr); }

  static const Game::GameData& Rules() { return *Game::GameData::instance; }

  // Changes the record that a holds for b. Without such a record nothing happens and nothing is
  // reported.
  static void Relate(Game::Player& a, Game::Player& b, Game::DiplomacyTypeEnum type) {
    if (const std::shared_ptr<Game::Diplomacy> d = a.GetDiplomacy(b)) d->diplomacy = Rules().GetDiplomacyType(type);
  }
  // Unknown also stands for two players with no record between them.
  static Game::DiplomacyTypeEnum RelationOf(const Game::Player& a, const Game::Player& b) {
    const std::shared_ptr<Game::Diplomacy> d = a.GetDiplomacy(b);
    return d ? d->Type() : Game::DiplomacyTypeEnum::Unknown;
  }
  // visibility is indexed by cell index, so the player's array must already cover the whole grid.
  void SeeEverything(Game::Player& p) {
    for (Hex::HexCell* c : Hex::HexGrid::Instance()->cells) p.visibility[static_cast<std::size_t>(c->index)] = true;
  }
  // The cell the player's first unit stands on (a start on land).
  static Hex::HexCell& StartOf(const Game::Player& p) {
    // Empty handles and units without a location are passed over, so this is the first unit that
    // stands on the map.
    for (const auto& h : p.units)
      if (const Game::Unit* u = h.Get(); u && u->Location()) return *u->Location();
    throw std::runtime_error("a player without units");
  }
  // The size is fixed at 3. A refused placement throws, which lets the caller use the reference
  // without a check.
  Game::City& CityAt(Game::Player& owner, Hex::HexCell& cell, const std::string& name) {
    Game::City* c = world->PlaceCity(owner, 3, name, cell.xPos, cell.zPos, Game::CityManageEnum::Balanced, false);
    if (!c) throw std::runtime_error("no city placed at " + std::to_string(cell.xPos) + ", " + std::to_string(cell.zPos));
    return *c;
  }
  Game::Unit& UnitAt(Game::Player& owner, Hex::HexCell& cell, Game::UnitTypeEnum type) {
    Game::Unit* u = world->PlaceUnit(*Rules().GetUnitType(type), cell.xPos, cell.zPos, owner, std::nullopt, false);
    if (!u) throw std::runtime_error("no unit placed");
    return *u;
  }

  // An object without a Text also gives an empty string, so an empty result does not prove that a
  // label exists.
  std::string TextAt(std::string_view path) {
    auto* t = Find(path).GetComponent<Engine::Ui::Text>();
    return t ? t->GetText() : std::string();
  }
  bool Shown(std::string_view path) { return Find(path).ActiveInHierarchy(); }
  bool Usable(std::string_view path) {
    const auto* b = Find(path).GetComponent<Engine::Ui::Button>();
    return b && b->Interactable() && Find(path).ActiveInHierarchy();
  }
  // The names of the rows under a list, in order.
  std::vector<std::string> Rows(std::string_view list) {
    std::vector<std::string> out;
    for (Engine::Object* r : Find(list).Children())
      if (r->ActiveSelf() && !r->Name().empty()) out.push_back(r->Name());
    return out;
  }
  // The label path is relative to the row. Rows without that label are left out, so with three
  // rows and one unlabelled the result has two entries and its indices no longer match those of
  // Rows.
  std::vector<std::string> Labels(std::string_view list, const char* label = "Label") {
    std::vector<std::string> out;
    for (Engine::Object* r : Find(list).Children())
      if (r->ActiveSelf() && !r->Name().empty())
        if (Engine::Object* l = FindPath(*r, label))
          if (auto* t = l->GetComponent<Engine::Ui::Text>()) out.push_back(t->GetText());
    return out;
  }
};

}  // namespace Kelvarin::UI::Testing
