// The turn cycle's rules on a small generated world: who ends in which order, hot-seat
// hand-overs, the end-of-turn button's pending decisions and timer, autosaves, removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ai/CombatSystem.h"
#include "generator/HexWorldGenerator.h"
#include "generator/MapDressing.h"
#include "model/party/Diplomacy.h"
#include "tests/support/GameWorld.h"
#include "model/services/Settings.h"
#include "net/VDNClient.h"
#include "model/services/TranslationManager.h"
#include "world/Notifications.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

// The scene with its button and combat system over a generated world, and a recorder of
// whose end of turn ran.
struct TurnScene {
  GameWorld s;
  UIEndOfTurn* button = nullptr;
  std::vector<std::string> saves;
  // The button and the combat system are components made in s.engine, and button is a plain
  // pointer to one of them. The save callback captures this, so a TurnScene must not be copied or
  // moved.
  explicit TurnScene(PartyModeEnum mode = PartyModeEnum::Standalone) : s(SmallWorld(99), mode) {
    button = &s.engine.CreateObject("UIEndOfTurn").AddComponent<UIEndOfTurn>();
    s.world->uiEndOfTurn = button;
    auto& combat = s.engine.CreateObject("CombatSystem").AddComponent<CombatSystem>();
    CombatSystem::SetInstance(&combat);
    s.world->isStarted = true;
    // Writes nothing to disk: it keeps the bare file name, so checks do not depend on the folder,
    // and returns an empty string, which stands for success; text would be an error message.
    s.world->saveParty = [this](const std::string& file) {
      saves.push_back(std::filesystem::path(file).filename().string());
      return std::string();
    };
  }
  // Players by control letters: H human, A computer, B barbarians; the first human is the user.
  void Players(const std::string& controls) {
    s.AddPlayers(static_cast<int>(controls.size()));
    for (std::size_t i = 0; i < controls.size(); ++i) {
      Player& p = s.P(i);
      // Letter plus index: "AHA" gives A0, H1, A2, the names that Order reports.
      p.name = std::string(1, controls[i]).append(std::to_string(i));
      p.control = controls[i] == 'H' ? PlayerControlEnum::Human
                                     : controls[i] == 'A' ? PlayerControlEnum::AI : PlayerControlEnum::Barbarian;
    }
    // A unit each, so that nobody is out of the game after his first turn.
    const std::vector<Hex::HexCell*> land = s.InlandCells(1);
    for (std::size_t i = 0; i < controls.size(); ++i) s.Place(UnitTypeEnum::Warrior, *land.at(i * 7), s.P(i));
    for (const auto& p : s.party->players)
      if (p->control == PlayerControlEnum::Human) {
        s.party->userPlayer = p;
        break;
      }
  }
  // One press of the button, run until its after-turn work is done.
  void EndTurn() {
    // The count is read before the press, so an end of turn that finishes at once is not missed.
    // The frame limit makes a stuck turn fail.
    const int before = button->turnsEnded;
    button->DoEndOfTurn();
    ASSERT_TRUE(s.engine.RunUntil([&] { return button->turnsEnded > before; }, 20000));
  }
  // Whose turn ran, by the income each received (every player gets 1 per turn here).
  std::vector<std::string> Order(const std::function<void()>& play) {
    // Each player's gold is compared with the value last seen; a change appends his name and
    // becomes the new value, so a second income would list him twice. Players paid within one
    // frame come out in list order, whatever order they were paid in.
    std::vector<std::string> order;
    std::map<const Player*, int> gold;
    for (const auto& p : s.party->players) {
      p->goldPerTurn = 1;
      gold[p.get()] = p->gold;
    }
    // The income comes first in a player's turn: watch for it frame by frame.
    auto watcher = [&] {
      for (const auto& p : s.party->players)
        if (p->gold != gold[p.get()]) {
          gold[p.get()] = p->gold;
          order.push_back(p->name);
        }
      return false;
    };
    const int before = button->turnsEnded;
    play();
    // The watcher runs before the end test, so income paid in the frame that ends the turn is
    // still noted.
    s.engine.RunUntil([&] { watcher(); return button->turnsEnded > before; }, 20000);
    return order;
  }
};

TEST(TurnCycle, StandaloneEndsTheUserLastAndAgesEachRelationOnce) {
  TurnScene t;
  t.Players("AHA");
  const int turn = t.s.party->turnNumber;
  // One Diplomacy object serves both players of a pair. Three players end their turn here, yet
  // this relation may gain only 1; counting it from each side would give 2.
  const int age = t.s.P(0).diplomacies.front()->nbTurns;
  EXPECT_EQ(t.Order([&] { t.button->DoEndOfTurn(); }), (std::vector<std::string>{"A0", "A2", "H1"}));
  EXPECT_EQ(t.s.party->turnNumber, turn + 1);
  EXPECT_EQ(t.s.P(0).diplomacies.front()->nbTurns, age + 1) << "a shared relation aged twice";
  EXPECT_FALSE(t.s.world->isEndOfTurn);
}

// A press plays the computer players up to the arrival of the next human: from H0 that is A1, then
// H2, whose income comes when the turn reaches him. The turn number rises only when the walk
// passes the end of the list, from A3 back to H0.
TEST(TurnCycle, HotSeatHandsTheTurnToTheNextHumanAndCountsTurnsOncePerRound) {
  TurnScene t(PartyModeEnum::LocalMultiplayer);
  t.Players("HAHA");
  const int turn = t.s.party->turnNumber;
  EXPECT_EQ(t.Order([&] { t.button->DoEndOfTurn(); }), (std::vector<std::string>{"A1", "H2"}));
  EXPECT_EQ(t.s.party->userPlayer.get(), &t.s.P(2));
  EXPECT_EQ(t.s.party->turnNumber, turn) << "the round is not over";
  t.button->timeLeft = 0;
  EXPECT_EQ(t.Order([&] { t.button->DoEndOfTurn(); }), (std::vector<std::string>{"A3", "H0"}));
  EXPECT_EQ(t.s.party->userPlayer.get(), &t.s.P(0));
  EXPECT_EQ(t.s.party->turnNumber, turn + 1);
  EXPECT_EQ(t.saves, (std::vector<std::string>{"AutoSave.vdn", "AutoSave.vdn"}));
}

// Each human of a hot-seat game sees his own map: the fog is redrawn from the
// visibility of the player whose turn comes, not left as the previous one uncovered it.
TEST(TurnCycle, HotSeatRedrawsTheFogFromTheVisibilityOfThePlayerWhoseTurnComes) {
  TurnScene t(PartyModeEnum::LocalMultiplayer);
  t.Players("HAHA");
  Hex::HexWorldGenerator& g = *t.s.gen->generator;
  ASSERT_NE(g.FogMesh(), nullptr);
  Hex::HexGrid& grid = t.s.Grid();
  // Two spots nobody has seen yet, far apart: a ring of cells around each.
  auto unseen = [&](HexCell* c) {
    // True only for a cell whose ring is whole (7 cells, which rules out the map's edge) and
    // unknown to all players, so no one's earlier sight disturbs the alphas checked later.
    for (HexCell* n : grid.GetCellsInRadius(c, 1))
      for (const auto& p : t.s.party->players)
        if (p->visibility.at(static_cast<std::size_t>(n->index))) return false;
    return grid.GetCellsInRadius(c, 1).size() == 7;
  };
  HexCell* first = nullptr;
  HexCell* second = nullptr;
  for (HexCell* c : grid.cells) {
    if (!unseen(c)) continue;
    // Further apart than 6, the two rings of radius 1 share no cell, and uncovering one cannot
    // touch the other's corners.
    if (!first) first = c;
    else if (grid.Distance(first->coordinates, c->coordinates) > 6) {
      second = c;
      break;
    }
  }
  ASSERT_TRUE(first && second);
  const std::vector<HexCell*> firstSpot = grid.GetCellsInRadius(first, 1);
  const std::vector<HexCell*> secondSpot = grid.GetCellsInRadius(second, 1);
  // The user uncovers the first spot as his units would; the other human has seen the second.
  for (HexCell* c : firstSpot) t.s.P(0).visibility[static_cast<std::size_t>(c->index)] = true;
  // Visibility is the player's record, the fog mesh is what the screen shows. The user's spot is
  // written to both; the other human's goes to his record alone, so it can only appear with the
  // redraw at the hand-over.
  g.SetMapVisibility(firstSpot, true);
  for (HexCell* c : secondSpot) t.s.P(2).visibility[static_cast<std::size_t>(c->index)] = true;
  const Hex::FogMeshLayout layout(grid.cellCountX);
  // Reads the fog over one cell from its six corners: 0 is uncovered, 1 covered. Corners that
  // disagree give -1, so a half-redrawn cell fails either expectation.
  auto alpha = [&](const HexCell* c) {
    std::set<float> a;
    for (int k = 0; k < 6; ++k)
      a.insert(g.FogMesh()->Colors().at(static_cast<std::size_t>(layout.Corner(k, c->xPos, c->zPos))).a);
    return a.size() == 1 ? *a.begin() : -1.0f;
  };
  EXPECT_EQ(alpha(first), 0.0f);
  EXPECT_EQ(alpha(second), 1.0f);

  t.EndTurn();
  ASSERT_EQ(t.s.party->userPlayer.get(), &t.s.P(2));
  EXPECT_EQ(alpha(first), 1.0f) << "the first human's map shows to the second";
  EXPECT_EQ(alpha(second), 0.0f);
  t.button->timeLeft = 0;
  t.EndTurn();
  ASSERT_EQ(t.s.party->userPlayer.get(), &t.s.P(0));
  EXPECT_EQ(alpha(first), 0.0f);
  EXPECT_EQ(alpha(second), 1.0f);
}

TEST(TurnCycle, HotSeatWithOneHumanWalksTheWholeListBackToHim) {
  TurnScene t(PartyModeEnum::LocalMultiplayer);
  // The walk starts behind H1, wraps at the end of the list to A0 and stops at H1 himself, who
  // receives his income like any next human.
  t.Players("AHAB");
  EXPECT_EQ(t.Order([&] { t.button->DoEndOfTurn(); }), (std::vector<std::string>{"A2", "B3", "A0", "H1"}));
}

// Mended: with every human gone the walk would play the computer players for ever.
TEST(TurnCycle, HotSeatWithNoHumanLeftStopsInsteadOfLooping) {
  TurnScene t(PartyModeEnum::LocalMultiplayer);
  t.Players("HAA");
  t.s.world->RemovePlayer(t.s.P(0));
  t.s.world->DoEndOfTurn();
  t.s.engine.RunFrames(200);
  EXPECT_TRUE(t.s.world->noHumanLeft);
  EXPECT_FALSE(t.s.world->isEndOfTurn);
  t.s.world->DoEndOfTurn();
  EXPECT_FALSE(t.s.world->isEndOfTurn) << "a finished party starts no end of turn";
}

TEST(TurnCycle, ASecondPressDuringTheTurnStartsNothing) {
  TurnScene t;
  t.Players("HA");
  const int turn = t.s.party->turnNumber;
  t.button->DoEndOfTurn();
  t.button->DoEndOfTurn();
  t.s.world->DoEndOfTurn();
  // Runs on past the first end of turn, so that a second one started by the extra calls would have
  // time to raise the number.
  t.s.engine.RunFrames(300);
  EXPECT_EQ(t.s.party->turnNumber, turn + 1);
}

TEST(TurnCycle, StandaloneAutosavesWhenTheTurnIsAMultipleOfTheInterval) {
  struct Case {
    int interval;
    std::vector<int> savedAfter;  // turn numbers, from 1, over six ends of turn
  };
  // Six ends of turn lead to turns 2 to 7. Of these, interval 3 divides 3 and 6, and interval 5
  // only 5; zero and negative intervals save every turn, as 1 does.
  const Case cases[] = {{1, {2, 3, 4, 5, 6, 7}}, {3, {3, 6}}, {5, {5}}, {0, {2, 3, 4, 5, 6, 7}}, {-4, {2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    TurnScene t;
    t.Players("HA");
    Settings::autoSave = c.interval;
    std::vector<int> saved;
    for (int i = 0; i < 6; ++i) {
      const std::size_t before = t.saves.size();
      t.EndTurn();
      if (t.saves.size() > before) saved.push_back(t.s.party->turnNumber);
    }
    EXPECT_EQ(saved, c.savedAfter) << "interval " << c.interval;
    // autoSave is static and would carry over to the next test.
    Settings::autoSave = 1;
  }
}

TEST(TurnCycle, AFailedSaveSaysSoAndSendsNoStaleGame) {
  TurnScene t(PartyModeEnum::Lan);
  t.Players("HA");
  Net::VDNClient net;
  t.s.world->saveParty = [](const std::string&) { return std::string("disk full"); };
  t.s.world->DoEndOfTurn();
  t.s.engine.RunFrames(50);
  ASSERT_FALSE(t.s.world->Boxes().messages.empty());
  EXPECT_EQ(t.s.world->Boxes().messages.back().text, "Error: disk full");
  ASSERT_FALSE(net.sent.empty());
  EXPECT_EQ(net.sent.back().code, "C10");
  // The command carries its code alone: no saved game goes along when the save has failed.
  EXPECT_EQ(net.sent.back().json, "{'cmd':'C10'}");
  EXPECT_TRUE(t.s.world->isEndOfTurn) << "the server hands the turn back";
}

TEST(TurnCycle, PendingDecisionsComeOneAPressThenTheEndOfTurn) {
  TurnScene t;
  t.Players("HA");
  Player& user = t.s.P(0);
  auto inland = t.s.InlandCells(1);
  ASSERT_GE(inland.size(), 10u);
  City* a = t.s.Found(user, *inland[0]);
  City* b = t.s.Found(user, *inland[5]);
  ASSERT_TRUE(a && b);
  Unit* u1 = user.units.front().Get();
  Unit* u2 = t.s.Place(UnitTypeEnum::Warrior, *inland[5], user);
  Unit* alert = t.s.Place(UnitTypeEnum::Warrior, *inland[5], user);
  // Nothing is a choice, unlike having no action yet, so this unit is not asked about: of the
  // three units only u1 and u2 show the UnitNoAction face.
  alert->currentAction = UnitActionEnum::Nothing;
  user.currentResearch = user.GetTechnologiesToResearch().front();
  t.button->RefreshLists();
  t.button->Refresh(true);
  EXPECT_EQ(t.button->cityShown.Get(), a) << "the first city opens by itself";
  // Two cities build nothing, but a was already opened by Refresh(true), so one city face remains.
  // Then come u1 and u2, then the end of turn.
  const std::vector<UIEndOfTurn::Face> expected = {UIEndOfTurn::Face::CityNoConstruction,
                                                   UIEndOfTurn::Face::UnitNoAction,
                                                   UIEndOfTurn::Face::UnitNoAction, UIEndOfTurn::Face::EndOfTurn};
  std::vector<UIEndOfTurn::Face> faces;
  for (int i = 0; i < 4; ++i) {
    faces.push_back(t.button->imgButton);
    // Four faces are read with three clicks between them; a fourth click would fall on the
    // end-of-turn face.
    if (i < 3) t.button->Click();
  }
  EXPECT_EQ(faces, expected);
  EXPECT_EQ(t.button->unitSelected.Get(), u2);
  EXPECT_NE(u1, nullptr);
  // Research was set above, which kept its face out of the sequence; taking it away brings that
  // face back at the next refresh.
  user.currentResearch = nullptr;
  t.button->Refresh(false);
  EXPECT_EQ(t.button->imgButton, UIEndOfTurn::Face::NoResearch);
}

TEST(TurnCycle, TimerTextsAndColours) {
  struct Case {
    float seconds;
    const char* text;
    UIEndOfTurn::TimerColor color;
  };
  // Seconds are not padded and fractions are dropped: 65.5 is 1 minute and 5 seconds, so "1:5".
  // Exactly 30 is still green, 29 is yellow and 9.5 is red.
  const Case cases[] = {{65.5f, "1:5", UIEndOfTurn::TimerColor::Green},
                        {120.0f, "2:0", UIEndOfTurn::TimerColor::Green},
                        {30.0f, "0:30", UIEndOfTurn::TimerColor::Green},
                        {29.0f, "0:29", UIEndOfTurn::TimerColor::Yellow},
                        {9.5f, "0:9", UIEndOfTurn::TimerColor::Red}};
  for (const Case& c : cases) {
    EXPECT_EQ(UIEndOfTurn::TimerText(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(UIEndOfTurn::TimerColorFor(c.seconds), c.color) << c.seconds;
  }
}

TEST(TurnCycle, TheTimerEndsTheTurnOnceAndAStoppedTimerForcesNothing) {
  TurnScene t(PartyModeEnum::LocalMultiplayer);
  t.Players("HA");
  t.s.party->timePerTurn = 1;
  const int turn = t.s.party->turnNumber;
  t.button->StartTimer();
  t.button->StartTimer();
  ASSERT_EQ(t.s.world->Boxes().messages.size(), 1u) << "a second start greets nobody";
  EXPECT_EQ(t.s.world->Boxes().messages.front().title, "New turn");
  // Stops the countdown before it has run out; the 200 frames after the stop would reveal one
  // still running.
  t.s.engine.RunFrames(3);
  t.button->StopTimer();
  t.s.engine.RunFrames(200);
  EXPECT_EQ(t.s.party->turnNumber, turn) << "stopping the timer ended the turn";
  EXPECT_EQ(t.button->txtTimer, "~");
  t.button->StartTimer();
  ASSERT_TRUE(t.s.engine.RunUntil([&] { return t.s.party->turnNumber > turn; }, 400));
  t.button->StopTimer();
  t.s.engine.RunFrames(200);
  EXPECT_EQ(t.s.party->turnNumber, turn + 1);
}

TEST(TurnCycle, RemovingAPlayerDropsEveryRelationWithHimAndTellsAnEliminatedUser) {
  TurnScene t;
  t.Players("HAA");
  Player& user = t.s.P(0);
  Player& third = t.s.P(2);
  Player& second = t.s.P(1);
  // Three players make three relations. Removing the second takes away two, and third must be left
  // with the very object it shares with the user.
  const std::shared_ptr<Diplomacy> kept = third.GetDiplomacy(user);
  t.s.world->RemovePlayer(second);
  t.s.world->RemovePlayer(second);  // the second call finds him gone
  ASSERT_EQ(third.diplomacies.size(), 1u);
  EXPECT_EQ(third.diplomacies.front(), kept);
  // The controls were set by hand, so no computer player was counted and numAI stood at 0; one
  // removal gives -1, a second count would give -2.
  EXPECT_EQ(t.s.party->numAI, -1) << "counted once";
  EXPECT_TRUE(t.s.world->Boxes().messages.empty());
  t.s.world->CheckIfPlayerIsEliminated(user);
  EXPECT_TRUE(t.s.world->Boxes().messages.empty()) << "a user with a unit is still in the game";
  t.s.world->DestroyUnit(*user.units.front().Get(), false);
  t.s.engine.Frame();
  t.s.world->CheckIfPlayerIsEliminated(user);
  ASSERT_EQ(t.s.world->Boxes().messages.size(), 1u);
  EXPECT_EQ(t.s.world->Boxes().messages.front().text, "HaveBeenEliminated");
  EXPECT_EQ(t.s.world->Boxes().messages.front().seconds, 3.0f);
}

TEST(TurnCycle, NetworkGameNames) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string sixty(60, 'x');
  // Apostrophes and control characters go, including the two-byte U+0085, and the cut falls at 50
  // characters rather than bytes: 49 letters and one accented letter make 51 bytes and stay whole.
  // The split literal before "end" keeps its e from being read as a further hex digit.
  const Case cases[] = {{"Bob's 'great' game", "Bobs great game"},
                        {sixty, std::string(50, 'x')},
                        {"tab\there\nnew\x7f", "tabherenew"},
                        {std::string(49, 'a') + "\xc3\xa9\xc3\xa9", std::string(49, 'a') + "\xc3\xa9"},
                        {"c1\xc2\x85" "end", "c1end"},
                        {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(HexWorld::CleanPartyName(c.in), c.out) << c.in;
}

TEST(TurnCycle, NotificationMessagesAsTheUserSeesThem) {
  TurnScene t;
  t.Players("HAA");
  Player& user = t.s.P(0);
  Player& stranger = t.s.P(1);
  Player& met = t.s.P(2);
  // Sets the relation by hand so that the user knows met; stranger keeps his from the setup and
  // shows up as an unknown civilization.
  met.GetDiplomacy(user)->diplomacy = t.s.rules->GetDiplomacyType(DiplomacyTypeEnum::None);
  const auto land = t.s.InlandCells(1);
  City* mine = t.s.Found(user, *land.at(30));
  City* theirs = t.s.Found(met, *land.at(60));
  ASSERT_TRUE(mine && theirs);
  const BuildingType& wonder = *std::find_if(t.s.rules->buildingTypes.begin(), t.s.rules->buildingTypes.end(),
                                             [](const BuildingType& b) { return b.type != BuildingTypeEnum::None; });
  const TechnologyType& tech = t.s.rules->technologies.front();
  using N = NotificationTypeEnum;
  struct Case {
    N type;
    City* at;
    Player* p1;
    Player* p2;
    int value;
    std::string message;
  };
  // An empty text means no message for the user, for instance when a spy affair lies between
  // others, the city is missing or the value names no technology. The value is gold for
  // SpyCorruption but a technology's number for SpyStealTech. A theft reads differently by side:
  // p1 owns the spy, p2 is robbed.
  const Case cases[] = {
      {N::WonderBuilt, mine, &user, nullptr, 0, wonder.name + " has been built at " + mine->cityName},
      {N::WonderBuilt, theirs, &stranger, nullptr, 0, wonder.name + " has been built by An unknown civilization"},
      {N::WonderBuilt, theirs, &met, nullptr, 0, wonder.name + " has been built by " + met.name},
      {N::War, nullptr, &stranger, &met, 0, "An unknown civilization declares war on " + met.name},
      {N::SpyCorruption, theirs, &user, &met, 35, "Your spy at " + theirs->cityName + " stole 35 gold"},
      {N::SpyCorruption, mine, &met, &user, 35, "We discovered that a spy stole us 35 gold at " + mine->cityName},
      {N::SpyStealTech, theirs, &user, &met, static_cast<int>(tech.type),
       "Your spy at " + theirs->cityName + " successfully stole the technology " + tech.name},
      {N::SpyStealTech, theirs, &user, &met, 0, ""},
      {N::SpyArrested, theirs, &met, &stranger, 0, ""},
      {N::CityNoFood, nullptr, &user, nullptr, 0, ""},
      {N::CityNoFood, mine, &user, nullptr, 0, mine->cityName + " is losing food."},
      {N::UnitAttacked, mine, &met, &user, 0, ""},
  };
  for (const Case& c : cases) {
    // A null city gives an empty cell handle, as in the CityNoFood row that expects no text.
    WorldNotification n{c.type, c.at ? c.at->location : Engine::Handle<Hex::HexCell>(), c.p1, c.p2,
                        c.type == N::WonderBuilt ? wonder.type : BuildingTypeEnum::None};
    EXPECT_EQ(NotificationMessage(n, c.value, &user), c.message) << EnumName(c.type);
  }
  // A translation with a missing argument and a stray brace shows as it is.
  auto saved = Utils::TranslationManager::translations;
  // The table is shared, so the copy taken above is put back at the end.
  Utils::TranslationManager::translations.insert(Utils::TranslationManager::translations.begin(),
                                                 {"{0} declares war on {1}", "{0} {2} war { on {1"});
  WorldNotification war{N::War, {}, &met, &met};
  // Only {0} is filled. {2} has no argument and {1 lacks its closing brace, so both stay in the
  // text as they are.
  EXPECT_EQ(NotificationMessage(war, 0, &user), met.name + " {2} war { on {1");
  Utils::TranslationManager::translations = saved;
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
