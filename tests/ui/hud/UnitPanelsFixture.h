/*
 * Builds a small started game with a map that can be tapped, the unit panels and the dialog boxes,
 * so that a test can act as a player would. SetUp makes the camera, the ground and the tap handler
 * before it opens the panels, and stops the test if any of the panels is absent. TapCell sends a
 * finger through the engine's input, while Press clicks a button of the orders bar. Tests then
 * read the outcome from the camera's selected unit, from the panels and from the client's list of
 * sent commands.
 */
#pragma once
// The small real game with the map camera, its taps and the unit panels on the screen
// stack, the dialog boxes and the protocol client recording what it would send.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/rules/GameData.h"
#include "model/units/Unit.h"
#include "net/VDNClient.h"
#include "render/HexMapCamera.h"
#include "render/HexMapScene.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/MapTaps.h"
#include "ui/hud/UICombat.h"
#include "ui/hud/UIUnit.h"
#include "ui/hud/UIUnitActions.h"
#include "ui/hud/UIUnitsList.h"
#include "ui/hud/UnitScreens.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"

namespace Kelvarin::UI::Testing {

struct UnitPanelsFixture : ScreenFixture {
  Net::VDNClient client;
  Hex::HexGrid* grid = nullptr;
  Hex::HexMapCamera* camera = nullptr;
  MapTaps* taps = nullptr;
  UnitScreens panels;
  UIMessageBox* message = nullptr;
  UIInputBox* question = nullptr;

  void SetUp() override {
    ASSERT_TRUE(Game().started);
    grid = Hex::HexGrid::Instance();
    ASSERT_TRUE(grid);
    camera = &Hex::CreateMapCamera(*engine, *grid);
    // Headless the chunks have no colliders: a flat ground over the map takes the rays.
    auto mesh = std::make_shared<Engine::Mesh>();
    // The ground reaches from -10 to ten units past the columns and rows counted here, so that
    // taps on the cells at the map's edge still meet it.
    const float x1 = static_cast<float>(grid->cellCountX) * Hex::HexMapCamera::kColumnStep + 10;
    const float z1 = static_cast<float>(grid->cellCountZ) * Hex::HexMapCamera::kRowStep + 10;
    mesh->SetVertices({{-10, 0, -10}, {x1, 0, -10}, {x1, 0, z1}, {-10, 0, z1}});
    // Two triangles share the diagonal from corner 0 to corner 2 and so cover the whole rectangle.
    mesh->SetIndices({0, 1, 2, 0, 2, 3});
    engine->CreateObject("Ground").AddComponent<Engine::MeshCollider>().SetSharedMesh(mesh);
    taps = &engine->CreateObject("MapTaps").AddComponent<MapTaps>();
    panels = OpenUnitScreens(*stack);
    ASSERT_TRUE(panels.bar && panels.card && panels.preview && panels.list);
    message = stack->Open<UIMessageBox>("MessageBox");
    question = stack->Open<UIInputBox>("InputBox");
    // The whole map seen, the start-up's pending lists settled.
    std::fill(User().visibility.begin(), User().visibility.end(), true);
    engine->Frame();
  }

  Game::Player& User() { return game->User(); }
  Game::Player& Rival() { return game->Rival(); }
  static void See(Game::Player& p, const Hex::HexCell& c, bool seen) {
    p.visibility[static_cast<std::size_t>(c.index)] = seen;
  }

  const Game::UnitType& Type(Game::UnitTypeEnum t) { return *Game::GameData::instance->GetUnitType(t); }
  Game::Unit& Place(Game::UnitTypeEnum t, Game::Player& owner, const Hex::HexCell& at) {
    Game::Unit* u = game->world->PlaceUnit(Type(t), at.xPos, at.zPos, owner, std::nullopt, false);
    EXPECT_TRUE(u);
    return *u;
  }
  // The first cell matching, walking the map in index order.
  template <class Pred>
  Hex::HexCell* FindCell(Pred&& pred) {
    // Slots of the grid may be null, so each is checked before the predicate gets a reference.
    for (Hex::HexCell* c : grid->cells)
      if (c && pred(*c)) return c;
    return nullptr;
  }
  static bool Empty(const Hex::HexCell& c) { return c.units.empty() && !c.city; }
  Hex::HexCell* Land() {
    return FindCell([](const Hex::HexCell& c) { return !c.IsUnderwater() && Empty(c) && c.elevation < 3; });
  }
  // Both players hold the same record, so a change of its type shows from either side. A record
  // that exists already is reused and only its type replaced, which keeps a second call from
  // adding a duplicate to the lists.
  Game::Diplomacy& Relate(Game::Player& a, Game::Player& b, Game::DiplomacyTypeEnum type) {
    std::shared_ptr<Game::Diplomacy> d = a.GetDiplomacy(b);
    if (!d) {
      d = std::make_shared<Game::Diplomacy>();
      // The references are matched by address to find the party's own shared pointers, which the
      // record needs for its two sides.
      for (const auto& p : game->party->players) {
        if (p.get() == &a) d->player1 = p;
        if (p.get() == &b) d->player2 = p;
      }
      a.diplomacies.push_back(d);
      b.diplomacies.push_back(d);
    }
    d->diplomacy = Game::GameData::instance->GetDiplomacyType(type);
    return *d;
  }

  // A finger's tap on the cell, the camera first put over it.
  void TapCell(const Hex::HexCell& cell) {
    camera->MoveToPosition(cell.Position());
    // The frames let the camera come to rest, since the screen point below is right only for the
    // view it was computed from.
    for (int i = 0; i < 30; ++i) engine->Frame();
    const Engine::Camera* view = engine->GetGraphics().MainCamera();
    ASSERT_TRUE(view);
    const Engine::Vec3 p = cell.Position();
    // The point is projected at height 0, where the flat ground lies, so the ray hits at the
    // cell's own x and z even when the cell is raised.
    const Engine::Vec3 s = view->WorldToScreenPoint({p.x, 0, p.z});
    engine->GetInput().FingerDown(1, {s.x, s.y});
    // A frame runs between down and up so that the press and the release are seen as separate
    // steps of a tap.
    engine->Frame();
    engine->GetInput().FingerUp(1, {s.x, s.y});
    engine->Frame();
  }
  long Sent(const char* code) const {
    return std::count_if(client.sent.begin(), client.sent.end(),
                         [&](const Net::SentCommand& c) { return c.code == code; });
  }
  Game::Unit* Selected() const { return camera->unitSelected.Get(); }
  // Clicks the orders bar's button of the order.
  void Press(Game::UnitActionEnum order) { Click("UnitActions/Grid/" + std::string(Kelvarin::EnumName(order))); }
};

}  // namespace Kelvarin::UI::Testing
