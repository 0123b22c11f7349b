// What others do in the drawn game is shown where the user watches: a computer player's
// attack in view plays its shot, its sound and its damage numbers, a replayed move and an
// automated worker in view walk; the same out of view runs fast. A tapped notification
// shows its line in the window's message box, and its icon goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/UnitTurn.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Diplomacy.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "render/HexMapCamera.h"
#include "tests/support/DrawnWorld.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/DrawnCombatScene.h"
#include "ui/hud/HudScreens.h"
#include "ui/hud/UIHUDText.h"
#include "ui/hud/UINotifications.h"
#include "world/HexWorld.h"
#include "world/NetReplay.h"
#include "world/Orders.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::UnitTypeEnum;
using Hex::HexCell;
using N = Game::NotificationTypeEnum;

struct ShownOnTheMap : Testing::DrawnWorldFixture {
  ShownOnTheMap() { computerPlayers = 2; }

  Game::HexWorld* world = nullptr;
  DrawnCombatScene* scene = nullptr;
  Hex::HexMapCamera* rig = nullptr;
  Game::Player* user = nullptr;
  Game::Player* first = nullptr;   // a computer player
  Game::Player* second = nullptr;  // the other one, at war with the first

  // The drawn game started, the camera close over the user's start, the two computer
  // players at war with each other.
  void Start() {
    world = StartWorld();
    ASSERT_TRUE(world);
    scene = dynamic_cast<DrawnCombatScene*>(Game::CombatSceneSlot::Instance());
    rig = Hex::HexMapCamera::Instance();
    ASSERT_TRUE(scene && rig);
    user = Game::Global::party->userPlayer.get();
    for (const auto& p : Game::Global::party->players)
      if (p && p.get() != user && p->control == Game::PlayerControlEnum::AI) (first ? second : first) = p.get();
    ASSERT_TRUE(user && first && second);
    const std::shared_ptr<Game::Diplomacy> relation = first->GetDiplomacy(*second);
    ASSERT_TRUE(relation);
    relation->diplomacy = Game::GameData::instance->GetDiplomacyType(Game::DiplomacyTypeEnum::War);
    rig->AdjustZoom(1);
    rig->MoveToPosition(Home()->Position());
    Frames(3);
  }
  HexCell* Home() {
    for (const auto& u : user->units)
      if (u && u->Location()) return u->Location();
    return nullptr;
  }
  void Reveal(const HexCell& cell) {
    const auto i = static_cast<std::size_t>(cell.index);
    if (i >= user->visibility.size()) user->visibility.resize(i + 1, false);
    user->visibility[i] = true;
  }
  static bool Free(const HexCell* c) { return c && !c->IsUnderwater() && c->units.empty() && !c->city; }
  // Two free land cells side by side, both on screen or both off it; the user has seen
  // both either way, so that only the screen decides.
  std::pair<HexCell*, HexCell*> Pair(bool onScreen) {
    for (HexCell* a : Hex::HexGrid::Instance()->cells) {
      if (!Free(a) || scene->IsCellVisibleOnScreen(*a) != onScreen) continue;
      for (int d = 0; d < 6; ++d) {
        HexCell* b = a->GetNeighbor(static_cast<Hex::HexDirection>(d));
        if (Free(b) && scene->IsCellVisibleOnScreen(*b) == onScreen) {
          Reveal(*a);
          Reveal(*b);
          return {a, b};
        }
      }
    }
    return {nullptr, nullptr};
  }
  Game::Unit* Place(UnitTypeEnum type, const HexCell& at, Game::Player& owner) {
    return world->PlaceUnit(*Game::GameData::instance->GetUnitType(type), at.xPos, at.zPos, owner, std::nullopt,
                            false);
  }
  bool ArrowFlying() {
    for (Engine::Object* root : engine->Roots())
      if (root->Name().find("Arrow") != std::string::npos && root->ActiveSelf()) return true;
    return false;
  }
  // A computer archer's own end of turn with the order to shoot at a warrior of the
  // other computer player beside it.
  Engine::Handle<Game::Unit> ComputerShoots(const std::pair<HexCell*, HexCell*>& cells, Game::Unit*& target) {
    Game::Unit* archer = Place(UnitTypeEnum::Archer, *cells.first, *first);
    target = Place(UnitTypeEnum::Warrior, *cells.second, *second);
    if (!archer || !target) return {};
    Frames(3);
    archer->currentAction = Game::UnitActionEnum::Attack;
    archer->targetCell = Engine::Handle<HexCell>(cells.second);
    world->StartRoutine(AI::DoEndOfTurn(Engine::Handle<Game::Unit>(archer)), "computer archer");
    return Engine::Handle<Game::Unit>(archer);
  }
};

TEST_F(ShownOnTheMap, AComputerPlayersAttackInViewPlaysItsShotSoundAndNumbersAndOneOutOfViewRunsFast) {
  Start();
  if (HasFatalFailure()) return;
  const std::pair<HexCell*, HexCell*> inView = Pair(true);
  ASSERT_TRUE(inView.first) << "two free land cells side by side in view";
  EXPECT_TRUE(world->IsCellVisibleOnScreen(*inView.first)) << "the world asks the drawn scene";

  Game::Unit* warrior = nullptr;
  const int sounds = scene->soundsPlayed;
  ASSERT_TRUE(ComputerShoots(inView, warrior));
  bool shot = false;
  auto numbersUp = [&] {
    shot = shot || ArrowFlying();
    return !engine->FindComponents<UIHUDText>().empty();
  };
  ASSERT_TRUE(engine->RunUntil(numbersUp, 1200)) << "the damage numbers rise once the shot lands";
  EXPECT_TRUE(shot) << "the arrow flew";
  EXPECT_GT(scene->soundsPlayed, sounds) << "the bow was heard";
  Frames(20);
  Picture("FightShownOnTheMap");
  ASSERT_TRUE(engine->RunUntil([] { return !Game::Busy().fighting; }, 1200)) << "the fight ends";
  Frames(90);

  // The same order far from the camera: no shot, no numbers, no sound, over at once.
  const std::pair<HexCell*, HexCell*> away = Pair(false);
  ASSERT_TRUE(away.first) << "two free land cells side by side out of view";
  EXPECT_FALSE(world->IsCellVisibleOnScreen(*away.first));
  const int soundsBefore = scene->soundsPlayed;
  Game::Unit* farWarrior = nullptr;
  ASSERT_TRUE(ComputerShoots(away, farWarrior));
  const Engine::Handle<Game::Unit> target(farWarrior);
  const int hitPoints = farWarrior->CurrentHitPoints();
  bool seen = false;
  int frames = 0;
  // Started a frame later than it is asked, then over in a few frames.
  for (; frames < 30 && (frames < 2 || Game::Busy().fighting); ++frames) {
    engine->Frame();
    seen = seen || ArrowFlying() || !engine->FindComponents<UIHUDText>().empty();
  }
  EXPECT_LT(frames, 30) << "a fight out of view is over at once";
  EXPECT_FALSE(seen) << "no shot and no numbers out of view";
  EXPECT_EQ(scene->soundsPlayed, soundsBefore) << "nothing heard out of view";
  EXPECT_TRUE(!target || target->CurrentHitPoints() < hitPoints) << "the fight was fought all the same";
}

TEST_F(ShownOnTheMap, AReplayedMoveAndAnAutomatedWorkerWalkInViewAndArriveAtOnceOutOfIt) {
  Start();
  if (HasFatalFailure()) return;
  // Another person's move received from the network, in view and out of it (a computer
  // player's would be this device's own echo).
  first->control = Game::PlayerControlEnum::Human;
  struct Case {
    bool onScreen;
    bool walks;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    const std::pair<HexCell*, HexCell*> cells = Pair(c.onScreen);
    ASSERT_TRUE(cells.first) << c.onScreen;
    Game::Unit* theirs = Place(UnitTypeEnum::Warrior, *cells.first, *first);
    ASSERT_TRUE(theirs);
    Frames(2);
    const std::string path = std::to_string(cells.first->xPos) + ";" + std::to_string(cells.first->zPos) + ";" +
                             std::to_string(cells.second->xPos) + ";" + std::to_string(cells.second->zPos);
    world->StartRoutine(Game::NetReplay::UnitMoved(first->id, first->deviceId, theirs->id, path), "replayed move");
    int walking = 0;
    for (int i = 0; i < 300 && theirs->Location() != cells.second; ++i) {
      engine->Frame();
      walking += theirs->isMoving ? 1 : 0;
    }
    for (int i = 0; i < 300 && theirs->isMoving; ++i) {
      engine->Frame();
      ++walking;
    }
    EXPECT_EQ(theirs->Location(), cells.second) << c.onScreen;
    if (c.walks)
      EXPECT_GT(walking, 10) << "a replayed move in view walks";
    else
      EXPECT_EQ(walking, 0) << "a replayed move out of view arrives at once";
  }

  first->control = Game::PlayerControlEnum::AI;

  // The user's worker on automation, standing on his city, walks to the cell it works.
  Game::Unit* settler = nullptr;
  for (const auto& u : user->units)
    if (u && u->type && u->type->type == UnitTypeEnum::Settler) settler = u.Get();
  ASSERT_TRUE(settler);
  ASSERT_EQ(Game::Orders::FoundCity(*settler), Game::OrderOutcome::Done);
  Frames(3);
  ASSERT_FALSE(user->cities.empty());
  HexCell* town = user->cities.front()->location.Get();
  ASSERT_TRUE(town && scene->IsCellVisibleOnScreen(*town));
  Game::Unit* worker = Place(UnitTypeEnum::Worker, *town, *user);
  ASSERT_TRUE(worker);
  Frames(2);
  worker->currentAction = Game::UnitActionEnum::AutoImprove;
  const int requests = world->Camera().Count();
  world->StartRoutine(AI::DoAutoImprove(Engine::Handle<Game::Unit>(worker)), "automated worker");
  engine->Frame();
  EXPECT_GT(world->Camera().Count(), requests) << "the camera glides to the user's worker in view";
  EXPECT_FLOAT_EQ(world->Camera().Glide(), 0.1f);
  int walking = 0;
  for (int i = 0; i < 600 && (worker->isMoving || i < 2); ++i) {
    walking += worker->isMoving ? 1 : 0;
    engine->Frame();
  }
  EXPECT_NE(worker->Location(), town) << "the worker went to work";
  EXPECT_GT(walking, 10) << "an automated worker in view walks";
}

// The kinds that tell something, with what their line must name; the other kinds show
// none. Spies' news is of the user's own city here, as the line only needs a city.
TEST_F(ShownOnTheMap, EachNotificationKindWithALineShowsItOnTapAndItsIconGoes) {
  Start();
  if (HasFatalFailure()) return;
  Game::Unit* settler = nullptr;
  for (const auto& u : user->units)
    if (u && u->type && u->type->type == UnitTypeEnum::Settler) settler = u.Get();
  ASSERT_TRUE(settler);
  ASSERT_EQ(Game::Orders::FoundCity(*settler), Game::OrderOutcome::Done);
  Frames(3);
  ASSERT_FALSE(user->cities.empty());
  const Game::City& city = *user->cities.front();
  HexCell* town = city.location.Get();
  ASSERT_TRUE(town);
  const Game::GameData& rules = *Game::GameData::instance;
  const Game::BuildingType* wonder = nullptr;
  for (const Game::BuildingType& b : rules.buildingTypes)
    if (b.isUniqueInWorld && !wonder) wonder = &b;
  ASSERT_TRUE(wonder);
  const Game::TechnologyType* tech = rules.GetTechnology(Game::TechnologyTypeEnum::Pottery);
  ASSERT_TRUE(tech);
  const auto F = [](const char* key, std::vector<std::string> args) {
    return Utils::TranslationManager::Format(key, args);
  };
  const std::string unknown = Utils::TranslationManager::GetTranslationOrKey("An unknown civilization");
  // As the user knows them: a player never met stays unnamed.
  const auto named = [&](const Game::Player& p) {
    return Game::RelationOf(*user, &p) == Game::DiplomacyTypeEnum::Unknown ? unknown : p.name;
  };
  struct Row {
    Game::WorldNotification n;
    std::string line;  // empty: no message
  };
  std::vector<Row> rows;
  // One row: the kind, its two players, the line it shows, and what goes with it.
  const auto add = [&](N type, Game::Player* p1, Game::Player* p2, std::string line, int value = 0,
                       Game::BuildingTypeEnum building = Game::BuildingTypeEnum::None) {
    Row r;
    r.n.type = type;
    r.n.cell = Engine::Handle<HexCell>(type == N::Ally || type == N::War ? nullptr : town);
    r.n.player1 = p1;
    r.n.player2 = p2;
    r.n.building = building;
    r.n.value = value;
    r.line = std::move(line);
    rows.push_back(std::move(r));
  };
  const std::string& at = city.cityName;
  add(N::WonderBuilt, user, nullptr, F("{0} has been built at {1}", {wonder->name, at}), 0, wonder->type);
  add(N::WonderBuilt, first, nullptr, F("{0} has been built by {1}", {wonder->name, named(*first)}), 0, wonder->type);
  add(N::Ally, first, second, F("{0} is now allied with {1}", {named(*first), named(*second)}));
  add(N::War, first, second, F("{0} declares war on {1}", {named(*first), named(*second)}));
  add(N::SpyArrested, user, first, F("Your spy at {0} has been arrested", {at}));
  add(N::SpyArrested, first, user, F("We arrested a spy from {0} at {1}", {first->name, at}));
  add(N::SpySabotage, user, first, F("Your spy at {0} successfully made a sabotage", {at}));
  add(N::SpySabotage, first, user, F("We discovered that a spy did a sabotage at {0}", {at}));
  add(N::SpyStealTech, first, user, F("We discovered that a spy stole us a technology at {0}", {at}));
  add(N::SpyStealTech, user, first, F("Your spy at {0} successfully stole the technology {1}", {at, tech->name}),
      static_cast<int>(tech->type));
  add(N::SpyCivilDisorder, user, first, F("Your spy at {0} successfully made a civil disorder", {at}));
  add(N::SpyCivilDisorder, first, user, F("We discovered that a spy made a civil disorder at {0}", {at}));
  add(N::SpyCorruption, first, user, F("We discovered that a spy stole us {0} gold at {1}", {"35", at}), 35);
  add(N::SpyMovedToCity, user, user, F("Your spy is arrived at {0}", {at}));
  add(N::SpySurveillance, user, user, F("{0} started to construct {1}", {at, wonder->name}), 0, wonder->type);
  add(N::SpyFailedAction, user, first, F("Your spy at {0} failed his action", {at}));
  add(N::CityNoFood, user, nullptr, F("{0} is losing food.", {at}));
  for (N silent : {N::UnitAttacked, N::CityAttacked, N::CityLost, N::EnemyUnitApproaching, N::UnitPromotion})
    add(silent, first, user, "");
  UIMessageBox* box = UIMessageBox::Instance();
  ASSERT_TRUE(box);
  box->ForceCloseNoEnd();
  world->notifications.clear();
  for (const Row& r : rows) world->AddNotification(r.n);
  Frames(2);
  auto* window = dynamic_cast<UIWorldWindow*>(Game::WorldDialogsSlot::Instance());
  ASSERT_TRUE(window);
  Engine::Object* row = FindPath(window->GetObject(), "Notifications/Row");
  ASSERT_TRUE(row);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name = "kind " + std::to_string(static_cast<int>(rows[i].n.type)) + " row " + std::to_string(i);
    // The oldest icon is the first child still standing.
    Engine::Object* icon = FindPath(*row, "Icon0");
    ASSERT_TRUE(icon) << name;
    ClickAt(*icon);
    Frames(1);
    EXPECT_EQ(world->notifications.size(), rows.size() - i - 1) << name << ": the icon goes";
    Engine::Object* text = FindPath(box->GetObject(), "Box/Message");
    ASSERT_TRUE(text);
    if (rows[i].line.empty()) {
      EXPECT_FALSE(box->IsVisible()) << name << ": no line";
      continue;
    }
    EXPECT_TRUE(box->IsVisible() && box->GetObject().ActiveInHierarchy()) << name;
    EXPECT_EQ(text->GetComponent<Engine::Ui::Text>()->GetText(), rows[i].line) << name;
    EXPECT_NEAR(box->TimeToWait(), 5, 0.1) << name << ": it closes by itself after 5 s";
    if (rows[i].n.type == N::SpyCorruption) Picture("NotificationMessage");
    box->ForceCloseNoEnd();
    Frames(1);
  }
  Frames(2);
  EXPECT_EQ(row->Children().size() - [&] {
    std::size_t pending = 0;
    for (const Engine::Object* c : row->Children()) pending += c->DestroyPending() ? 1 : 0;
    return pending;
  }(), 0u) << "every icon gone";
}

}  // namespace
}  // namespace Kelvarin::UI
