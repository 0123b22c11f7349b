#pragma once
// The city screens over the small game: the user's first city founded where his first
// unit stands (size 12 with a few border growths, so that it works many cells and has
// cells to buy), the panel and the list opened from the stack, and a record of the city
// commands the protocol would send.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Slot.h"
#include "model/cities/City.h"
#include "model/cities/CitySlots.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/units/Unit.h"
#include "render/HexMapCamera.h"
#include "render/HexMapScene.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/screens/city/CityScreens.h"
#include "ui/screens/city/UICities.h"
#include "ui/screens/city/UICity.h"
#include "world/HexWorld.h"
#include "model/enums/CityEnums.h"

namespace Kelvarin::UI::Testing {

// The city commands, by their protocol codes.
struct RecordedCityCommands : Game::CityProtocolSlot {
  std::vector<std::string> sent;
  Engine::Registration registration = Register(*this);
  void CreateCity(const Game::City&) override { sent.push_back("C21"); }
  void UpdateCity(const Game::City&) override { sent.push_back("C26"); }
  void DeleteCity(const Game::City&) override { sent.push_back("DeleteCity"); }
  void SetCityOwner(const Game::City&, const Game::Player&) override { sent.push_back("C30"); }
  void MoveCity(const Game::City&, const Hex::HexCell&) override { sent.push_back("C38"); }
  void MeetCivilization(const Game::Player&, const Game::Player&) override { sent.push_back("C39"); }
};

struct CityFixture : ScreenFixture {
  Game::City* city = nullptr;
  UICity* panel = nullptr;
  UICities* list = nullptr;

  // Founds the user's city of `size` on his first unit's cell; the screens open hidden.
  void SetUpCity(int size = 12, int expansions = 3) {
    ASSERT_TRUE(Game().started);
    Game::Player& user = Game().User();
    Hex::HexCell* cell = nullptr;
    for (const auto& h : user.units)
      if (const Game::Unit* u = h.Get(); u && u->Location()) {
        cell = u->Location();
        break;
      }
    ASSERT_NE(cell, nullptr) << "the user has no unit on the map";
    city = Game().world->PlaceCity(user, size, "Avalon", cell->xPos, cell->zPos, Game::CityManageEnum::Balanced,
                                   false);
    ASSERT_NE(city, nullptr);
    Game().world->NewTerritory(*city);
    for (int i = 0; i < expansions; ++i) city->ExpandBorders();
    city->SetManage(Game::CityManageEnum::Balanced);
    // The map camera over the city: the cell markers stand on the map and are tapped
    // through it.
    camera_ = &Hex::CreateMapCamera(*engine, *Hex::HexGrid::Instance());
    camera_->MoveToPosition(cell->Position());
    const CityScreens screens = OpenCityScreens(*stack);
    panel = screens.panel;
    list = screens.list;
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(list, nullptr);
    engine->Frame();
  }

  Hex::HexMapCamera& camera() { return *camera_; }
  Hex::HexMapCamera* camera_ = nullptr;

  // A second city of the user a few cells away, on land in no territory.
  Game::City* SecondCity(const std::string& name, int size) {
    Hex::HexGrid* grid = Hex::HexGrid::Instance();
    Hex::HexCell* centre = city ? city->location.Get() : nullptr;
    if (!grid || !centre) return nullptr;
    for (Hex::HexCell* c : grid->GetCellsInRadius(centre, 4, 9))
      if (c && !c->territory && !c->city && c->units.empty() && !c->IsUnderwater() &&
          std::ranges::none_of(c->neighbors, [](const Hex::HexCell* n) { return n && n->territory; })) {
        Game::City* other =
            Game().world->PlaceCity(Game().User(), size, name, c->xPos, c->zPos, Game::CityManageEnum::Balanced, false);
        if (other) Game().world->NewTerritory(*other);
        return other;
      }
    return nullptr;
  }

  // The row of the production list showing this building or unit name.
  UIProductionRow* Row(const std::string& name) {
    for (const auto* rows : {&panel->BuildingRows(), &panel->UnitRows()})
      for (const auto& h : *rows)
        if (UIProductionRow* r = h.Get())
          if ((r->building && r->building->name == name) || (r->unit && r->unit->name == name)) return r;
    ADD_FAILURE() << "no production row for " << name;
    return nullptr;
  }
  // The path of a child under the stack's canvas, for Click.
  std::string PathOf(const Engine::Object& o) {
    std::string path;
    for (const Engine::Object* p = &o; p && p != &stack->GetObject(); p = p->Parent())
      path = p->Name() + (path.empty() ? "" : "/" + path);
    return path;
  }
};

}  // namespace Kelvarin::UI::Testing
