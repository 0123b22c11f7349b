// The set-up of a new game's players on generated worlds with the shipped rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "model/rules/Abilities.h"
#include "tests/support/GameWorld.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::Game::Testing {
namespace {

using Hex::HexBiomeEnum;

// Starts from the small world and takes over the width and depth the rules give for the size. If
// the rules have no such size, the small dimensions stay, so a test that depends on the size must
// check the grid itself.
Hex::HexWorldParam WorldOf(Hex::HexWorldSizeEnum sizeKind, std::uint32_t seed, bool fog = true) {
  Hex::HexWorldParam p = SmallWorld(seed, fog);
  if (const Hex::HexWorldSize* size = ShippedRules()->GetWorldSize(sizeKind)) {
    p.xSize = size->xSize;
    p.zSize = size->zSize;
  }
  // The island counts the new-game set-up gives the size.
  Engine::XorShiftRandom random(1);
  // These draws come from a generator of their own with a fixed seed, so a size gets the same
  // island counts whatever seed the world has. The dimensions must be in p before this call.
  p.SetNewGameIslandCounts(random, ShippedRules()->islandTypes);
  return p;
}

// The name stays at its default, which does not matter when abilities are compared: duplicates are
// judged without it.
std::shared_ptr<CivilizationAbility> Ability(CivilizationAbilityEnum kind, int gold, int value) {
  auto a = std::make_shared<CivilizationAbility>();
  a->ability = kind;
  a->gold = gold;
  a->value = value;
  return a;
}

// A generated world and a party as the new-game screen leaves it: the user alone in the
// list, the options set by the test, then the set-up run to its end.
struct NewGame {
  GameWorld s;
  std::uint64_t frames = 0;

  // Everything a test wants to influence has to be set between this constructor and Run, because
  // Run carries the whole set-up through to its end.
  explicit NewGame(Hex::HexWorldParam param = SmallWorld(77), PartyModeEnum mode = PartyModeEnum::Standalone)
      : s(param, mode) {
    EXPECT_TRUE(s.generated);
    s.party->Reset();
    // Set again after Reset, so that the party has the requested mode whatever Reset leaves in it.
    s.party->mode = mode;
  }
  Party& party() { return *s.party; }
  Player& user() { return *s.party->userPlayer; }
  // No civilization is chosen here, so the set-up must draw one unless the test sets it on the
  // returned player. The device id is built from the name, so two added players need different
  // names.
  std::shared_ptr<Player> AddHuman(const std::string& name) {
    auto p = std::make_shared<Player>();
    p->name = name;
    p->deviceId = "device-" + name;
    s.party->players.push_back(p);
    return p;
  }
  const Civilization* Civ(CivilizationEnum c) const { return s.rules->GetCivilization(c); }

  void Run() {
    const std::uint64_t before = s.engine.Time().frameCount;
    // The list of start points is the generator's own, not a copy; a test that fills it beforehand
    // can read afterwards which cells were used.
    Engine::RoutineHandle h = s.world->StartRoutine(s.world->InitPlayers(s.gen->generator->startingPoints));
    // The set-up is a routine spread over many frames. The limit turns an endless search into a
    // failure. The assertion leaves only this function, so the test itself goes on, with frames
    // still at 0.
    ASSERT_TRUE(s.engine.RunUntil([&] { return !h.IsRunning(); }, 200000)) << "the set-up never ended";
    frames = s.engine.Time().frameCount - before;
  }

  std::vector<Player*> Players(PlayerControlEnum control) {
    std::vector<Player*> out;
    for (const auto& p : s.party->players)
      if (p->control == control) out.push_back(p.get());
    return out;
  }
  // Null when the party has no barbarians, so callers that need one check first.
  Player* Barbarian() {
    auto b = Players(PlayerControlEnum::Barbarian);
    return b.empty() ? nullptr : b.front();
  }
  // Keeps the order in which the player holds its units and skips handles whose unit is gone, so
  // the result can be compared with an exact list.
  std::vector<UnitTypeEnum> UnitTypes(const Player& p) {
    std::vector<UnitTypeEnum> out;
    for (const auto& h : p.units)
      if (const Unit* u = h.Get()) out.push_back(u->type->type);
    return out;
  }
};

// The list has a fixed order that the checks rely on: the user first, then the computer players,
// then the barbarians at the end.
TEST(InitPlayers, StandaloneUserKeepsItsChoicesAndComputerPlayersTakeTheRest) {
  NewGame g;
  g.party().numAI = 3;
  g.user().civilization = g.Civ(CivilizationEnum::France);
  g.user().color = Global::playerColors[5];
  g.user().name = "";
  g.Run();

  const auto& players = g.party().players;
  ASSERT_EQ(players.size(), 5u) << "the user, three computer players and the barbarians";
  EXPECT_EQ(players[0].get(), &g.user());
  EXPECT_EQ(g.user().civilization, g.Civ(CivilizationEnum::France));
  EXPECT_EQ(g.user().color, Global::playerColors[5]);
  EXPECT_EQ(g.user().name, g.Civ(CivilizationEnum::France)->leader);
  EXPECT_EQ(g.party().playerTurn.get(), &g.user());

  std::set<CivilizationEnum> civs;
  // Starts with the user's own id, so the final count of 4 also rules out a computer player that
  // shares it.
  std::set<std::string> devices{g.user().deviceId};
  std::vector<Color> colors{g.user().color};
  for (std::size_t i = 1; i <= 3; ++i) {
    const Player& ai = *players[i];
    EXPECT_EQ(ai.control, PlayerControlEnum::AI);
    // Computer players count downwards from -1 in list order, so the three here are -1, -2 and -3.
    EXPECT_EQ(ai.id, -static_cast<int>(i));
    ASSERT_NE(ai.civilization, nullptr);
    EXPECT_EQ(ai.name, ai.civilization->leader);
    EXPECT_EQ(ai.deviceId.size(), 36u);
    devices.insert(ai.deviceId);
    civs.insert(ai.civilization->type);
    // Compared before the colour is added. The list already holds the user's colour, so a computer
    // player that took it would be caught as well.
    EXPECT_EQ(std::count(colors.begin(), colors.end(), ai.color), 0) << "colour of player " << i << " taken twice";
    colors.push_back(ai.color);
    EXPECT_NE(std::find(Global::playerColors.begin(), Global::playerColors.end(), ai.color),
              Global::playerColors.end());
  }
  EXPECT_EQ(devices.size(), 4u);
  EXPECT_EQ(civs.size(), 3u);
  EXPECT_EQ(civs.count(CivilizationEnum::France), 0u);

  // Only the first four are checked, since the barbarians number their cities from a base of their
  // own.
  for (std::size_t p = 0; p < 4; ++p) {
    const Player& player = *players[p];
    // Each place in the list has its own range of ids. Player 2 starts at 200000, so its first
    // units are 200001 and 200002. The city counter has the same base and has not moved, because
    // no city has been founded yet.
    const int base = static_cast<int>(p) * 100000;
    EXPECT_EQ(player.cityId, base) << "player " << p;
    ASSERT_EQ(player.units.size(), 2u) << "player " << p;
    EXPECT_EQ(player.units[0]->id, base + 1);
    EXPECT_EQ(player.units[1]->id, base + 2);
    EXPECT_EQ(player.visibility.size(), g.s.Grid().cells.size());
    EXPECT_FALSE(player.unitSymbols.empty());
    EXPECT_EQ(player.gold, g.party().startGold);
  }
}

// In local multiplayer the people take their leaders' names; in Lan and Online they remain Ann and
// Bob. The colour is dealt from the pool in all three modes, unlike in Standalone, where the user
// keeps the one chosen.
TEST(InitPlayers, ModesDecideWhoTakesALeaderNameAndAShuffledColour) {
  struct Case {
    PartyModeEnum mode;
    bool leaderNames;
  } cases[] = {{PartyModeEnum::LocalMultiplayer, true}, {PartyModeEnum::Lan, false}, {PartyModeEnum::Online, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    NewGame g(SmallWorld(77), c.mode);
    g.party().noBarbarians = true;
    g.party().numAI = 1;
    g.user().name = "Ann";
    g.user().color = Color{0.3f, 0.3f, 0.3f, 1};  // not one of the pool's
    auto bob = g.AddHuman("Bob");
    bob->civilization = g.Civ(CivilizationEnum::Japan);
    g.Run();

    ASSERT_EQ(g.party().players.size(), 3u);
    EXPECT_EQ(bob->civilization, g.Civ(CivilizationEnum::Japan));
    // The user comes before Bob in the list and chose nothing, so the draw must already leave out
    // Bob's choice.
    EXPECT_NE(g.user().civilization->type, CivilizationEnum::Japan);
    EXPECT_EQ(g.user().name, c.leaderNames ? g.user().civilization->leader : "Ann");
    EXPECT_EQ(bob->name, c.leaderNames ? bob->civilization->leader : "Bob");
    // The three parts of each colour go into a vector because a set needs an order, which a vector
    // brings with it. Three entries for three players mean no two look alike.
    std::set<std::vector<float>> colours;
    for (const auto& p : g.party().players) {
      EXPECT_NE(std::find(Global::playerColors.begin(), Global::playerColors.end(), p->color),
                Global::playerColors.end())
          << p->name << " kept a colour outside the pool";
      colours.insert({p->color.r, p->color.g, p->color.b});
    }
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(g.party().playerTurn.get(), &g.user());
  }
}

// A civilization chosen by a later player in the list is not drawn for an earlier one
// that chose none: with every civilization but one chosen, the first player gets it.
TEST(InitPlayers, ACivilizationChosenInTheLobbyIsNeverDrawnTwice) {
  NewGame g(SmallWorld(77), PartyModeEnum::LocalMultiplayer);
  g.party().noBarbarians = true;
  std::vector<const Civilization*> civs;
  // None is left out because it belongs to the barbarians and is not for the other players to
  // draw.
  for (const Civilization& c : g.s.rules->civilizations)
    if (c.type != CivilizationEnum::None) civs.push_back(&c);
  ASSERT_GE(civs.size(), 2u);
  // Starts at 1, so civs[0] is the one civilization nobody has chosen. The user, first in the
  // list, must end up with it.
  for (std::size_t i = 1; i < civs.size(); ++i) g.AddHuman(std::string("h").append(std::to_string(i)))->civilization = civs[i];
  g.Run();

  EXPECT_EQ(g.user().civilization, civs.front());
  std::set<CivilizationEnum> taken;
  for (const auto& p : g.party().players) taken.insert(p->civilization->type);
  EXPECT_EQ(taken.size(), civs.size());
}

TEST(InitPlayers, ComputerPlayersStopWhenTheColoursRunOut) {
  NewGame g;
  // More than there are colours. The user holds one of the fourteen, so thirteen computer players
  // join, with ids from -1 to -13, and the set-up must end without the other seven.
  g.party().numAI = 20;
  g.party().noBarbarians = true;
  g.Run();
  // Fourteen colours, one kept by the user.
  const auto ais = g.Players(PlayerControlEnum::AI);
  ASSERT_EQ(ais.size(), Global::playerColors.size() - 1);
  std::set<CivilizationEnum> civs{g.user().civilization->type};
  for (const Player* ai : ais) civs.insert(ai->civilization->type);
  // Each of them, the user included, has a civilization of its own, even at the largest number of
  // players.
  EXPECT_EQ(civs.size(), ais.size() + 1);
  EXPECT_EQ(ais.back()->id, -static_cast<int>(ais.size()));
}

int CountOfEra(const Player& p, EraEnum era) {
  return static_cast<int>(std::count_if(p.technologies.begin(), p.technologies.end(),
                                        [&](const TechnologyType* t) { return t->era == era; }));
}

TEST(InitPlayers, StartEraGivesTechnologiesGoldAndTheFirstMilitaryUnit) {
  // goldAdded goes to every player here, while goldMultiplier applies only to the gold of the
  // user's ability. For Medieval the user gets 70 + 1000 + 20 * 10 = 1270 and the computer player
  // 1070.
  struct Case {
    EraEnum era;
    int goldAdded;
    int goldMultiplier;
    UnitTypeEnum army;
  } cases[] = {
      {EraEnum::Ancient, 0, 1, UnitTypeEnum::Scout},
      {EraEnum::Medieval, 1000, 10, UnitTypeEnum::Crossbowman},
      {EraEnum::Industrial, 2000, 20, UnitTypeEnum::Rifleman},
      {EraEnum::Modern, 3000, 30, UnitTypeEnum::Marine},
      {EraEnum::Future, 4000, 40, UnitTypeEnum::CyborgSoldier},
      // The new-game screens offer only the five above; anything else starts bare.
      {EraEnum::Classic, 0, 0, UnitTypeEnum::Scout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.era));
    NewGame g;
    g.party().startEra = c.era;
    g.party().numAI = 1;
    g.party().noBarbarians = true;
    g.party().startGold = 70;
    // Only the user has abilities, so the computer player shows what the era gives by itself.
    g.user().abilities = {Ability(CivilizationAbilityEnum::CustomStartWithMoreGold, 20, 0),
                          Ability(CivilizationAbilityEnum::CustomStartWithMoreTech, 0, 3)};
    g.Run();
    Player& user = g.user();
    Player& ai = *g.party().players.at(1);

    EXPECT_EQ(user.gold, 70 + c.goldAdded + 20 * c.goldMultiplier);
    EXPECT_EQ(ai.gold, 70 + c.goldAdded);
    const std::vector<UnitTypeEnum> firstUnits{UnitTypeEnum::Settler, c.army};
    EXPECT_EQ(g.UnitTypes(user), firstUnits);
    EXPECT_EQ(g.UnitTypes(ai), firstUnits);

    // The computer player has no extra technologies: exactly what the era gives.
    int expected = 0;
    // There are three outcomes. Ancient gives Agriculture alone. The later eras on offer give all
    // technologies of the earlier eras and one of their own. Classic enters neither branch, as its
    // goldAdded is 0, so none are expected.
    if (c.era == EraEnum::Ancient) {
      ASSERT_EQ(ai.technologies.size(), 1u);
      EXPECT_EQ(ai.technologies[0]->type, TechnologyTypeEnum::Agriculture);
      expected = 1;
    } else if (c.goldAdded > 0) {
      for (const TechnologyType& t : g.s.rules->technologies) {
        if (t.era < c.era) {
          EXPECT_TRUE(ai.KnowsTechnology(t.type)) << t.name;
        } else if (t.era > c.era) {
          EXPECT_FALSE(ai.KnowsTechnology(t.type)) << t.name;
        }
        expected += t.era < c.era ? 1 : 0;
      }
      EXPECT_EQ(CountOfEra(ai, c.era), 1) << "one technology of the start era";
      expected += 1;
    }
    EXPECT_EQ(static_cast<int>(ai.technologies.size()), expected);
    // The ability's three come on top of the era's in each case: 4 for Ancient and 3 for Classic.
    EXPECT_EQ(static_cast<int>(user.technologies.size()), expected + 3) << "three drawn by the ability";
  }
}

TEST(InitPlayers, AllTechnologiesStartIgnoresTheEraAndTheTechnologyAbility) {
  NewGame g;
  g.party().hackTechnologies = true;
  // By itself this era would give 1000 gold and a Crossbowman. The checks below expect neither, so
  // any trace of it would be noticed.
  g.party().startEra = EraEnum::Medieval;
  g.party().numAI = 1;
  g.party().noBarbarians = true;
  g.user().abilities = {Ability(CivilizationAbilityEnum::CustomStartWithMoreGold, 20, 0),
                        Ability(CivilizationAbilityEnum::CustomStartWithMoreTech, 0, 3)};
  g.Run();
  for (const auto& p : g.party().players) {
    for (const TechnologyType& t : g.s.rules->technologies) EXPECT_TRUE(p->KnowsTechnology(t.type)) << t.name;
    // An equal count, together with knowing every technology, means that none is listed twice, not
    // even through the user's ability.
    EXPECT_EQ(p->technologies.size(), g.s.rules->technologies.size());
    EXPECT_EQ(g.UnitTypes(*p), (std::vector<UnitTypeEnum>{UnitTypeEnum::Settler, UnitTypeEnum::Scout}));
  }
  // The ability's 20 gold counts fifty times here, so the user gets 5000 + 1000 above the start
  // gold. The computer player gets nothing extra, unlike the gold of a start era, which it shares.
  EXPECT_EQ(g.user().gold, g.party().startGold + 5000 + 50 * 20);
  EXPECT_EQ(g.party().players[1]->gold, g.party().startGold);
}

TEST(InitPlayers, OneSharedRelationPerPairAndBarbariansAtWarWithAll) {
  // Fog decides first: with it the players begin as Unknown, even when the party is always at war.
  // Only without fog does alwaysAtWar choose between None and War.
  struct Case {
    bool fog;
    bool alwaysAtWar;
    DiplomacyTypeEnum expected;
  } cases[] = {{true, false, DiplomacyTypeEnum::Unknown},
               {true, true, DiplomacyTypeEnum::Unknown},
               {false, false, DiplomacyTypeEnum::None},
               {false, true, DiplomacyTypeEnum::War}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fog " << c.fog << " war " << c.alwaysAtWar);
    NewGame g(SmallWorld(77, c.fog));
    g.party().numAI = 3;
    g.party().alwaysAtWar = c.alwaysAtWar;
    g.Run();
    const auto& players = g.party().players;
    ASSERT_EQ(players.size(), 5u);
    Player* barbarian = g.Barbarian();
    ASSERT_EQ(barbarian, players.back().get());
    for (std::size_t i = 0; i < players.size(); ++i) {
      // One relation with each other player: four for each of the five, and ten shared records in
      // all.
      EXPECT_EQ(players[i]->diplomacies.size(), players.size() - 1);
      for (std::size_t j = i + 1; j < players.size(); ++j) {
        const Player& a = *players[i];
        const Player& b = *players[j];
        auto names = [&](const std::shared_ptr<Diplomacy>& d) {
          return d->player1.lock().get() == &b || d->player2.lock().get() == &b;
        };
        // The record may name b on either side, so both are looked at. A second record for the
        // same pair would make the count 2.
        ASSERT_EQ(std::count_if(a.diplomacies.begin(), a.diplomacies.end(), names), 1);
        std::shared_ptr<Diplomacy> d = a.GetDiplomacy(b);
        EXPECT_EQ(d, b.GetDiplomacy(a)) << "one record shared by both";
        // The player who comes first in the list is always player1. With i below j, that is a.
        EXPECT_EQ(d->player1.lock().get(), &a);
        EXPECT_EQ(d->nbTurns, 0);
        // The barbarians are last in the list, so in a pair they can only be b. War with them
        // holds whatever the case expects for the others.
        EXPECT_EQ(d->Type(), &b == barbarian ? DiplomacyTypeEnum::War : c.expected);
      }
    }
    for (const auto& p : players) {
      if (c.fog) continue;
      EXPECT_TRUE(std::all_of(p->visibility.begin(), p->visibility.end(), [](bool v) { return v; }))
          << p->name << " does not see every cell without fog";
    }
  }
}

TEST(InitPlayers, BarbarianVillagesKeepAwayFromEveryFirstUnit) {
  NewGame g;
  g.party().numAI = 3;
  g.Run();
  Player* barbarian = g.Barbarian();
  ASSERT_NE(barbarian, nullptr);
  EXPECT_EQ(barbarian->id, -50);
  EXPECT_EQ(barbarian->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(barbarian->civilization->type, CivilizationEnum::None);
  EXPECT_EQ(barbarian->deviceId.size(), 36u);

  const std::size_t villages = barbarian->cities.size();
  EXPECT_GT(villages, 0u);
  EXPECT_LE(villages, 8u) << "two per player";
  // The counter starts at -5000000 and moves up by one for each village, so eight villages would
  // leave it at -4999992.
  EXPECT_EQ(barbarian->cityId, -5000000 + static_cast<int>(villages));
  std::set<const HexCell*> cells;
  for (const auto& h : barbarian->cities) {
    const City* village = h.Get();
    ASSERT_NE(village, nullptr);
    EXPECT_EQ(village->cityName, "Village");
    EXPECT_EQ(village->size, 1);
    const HexCell* at = village->location.Get();
    cells.insert(at);
    EXPECT_NE(at->biome, HexBiomeEnum::Mountain);
    EXPECT_FALSE(at->IsUnderwater());
    ASSERT_EQ(at->units.size(), 1u) << "only its own guard";
    const Unit* guard = UnitOf(at->units.front());
    EXPECT_EQ(guard->player, barbarian);
    EXPECT_EQ(guard->type->type, UnitTypeEnum::Barbarian);
    EXPECT_EQ(guard->currentAction, UnitActionEnum::Explore);
    for (const auto& p : g.party().players) {
      if (p.get() == barbarian) continue;
      // Distance is measured from the first unit, the settler, so it is the cell where the player
      // begins that has to be kept clear.
      const HexCell* first = p->units.front()->Location();
      EXPECT_GE(g.s.Grid().Distance(at->coordinates, first->coordinates), 6) << p->name;
    }
  }
  // Fewer cells than villages would mean that two villages share one.
  EXPECT_EQ(cells.size(), villages);
}

TEST(InitPlayers, NoBarbariansMeansNoBarbarianPlayerAndNoVillages) {
  NewGame g;
  g.party().numAI = 2;
  g.party().noBarbarians = true;
  g.Run();
  EXPECT_EQ(g.Barbarian(), nullptr);
  EXPECT_EQ(g.party().players.size(), 3u);
  // Nobody founds a city during the set-up, so any city found here would have to be a village.
  for (HexCell* c : g.s.Grid().cells) EXPECT_EQ(c->city.Get(), nullptr);
}

// Cells the start accepts, with room around them, far enough apart to tell apart.
std::vector<HexCell*> StartSites(GameWorld& s, std::size_t count) {
  std::vector<HexCell*> out;
  for (HexCell* c : s.Grid().cells) {
    if (out.size() == count) break;
    if (!s.IsInland(c, 1) || c->biome == HexBiomeEnum::Ice) continue;
    if (std::all_of(out.begin(), out.end(), [&](HexCell* o) { return s.Grid().Distance(o->coordinates, c->coordinates) > 3; }))
      out.push_back(c);
  }
  return out;
}

TEST(InitPlayers, CustomMapStartCellsComeFirstAndTheRestStayListed) {
  NewGame g;
  g.party().numAI = 2;
  g.party().noBarbarians = true;
  // A reference to the list that InitPlayers works on, so its length after the run shows what the
  // set-up took from it.
  std::vector<HexCell*>& points = g.s.gen->generator->startingPoints;
  points = StartSites(g.s, 5);
  ASSERT_EQ(points.size(), 5u);
  // Copied before the run, because used cells are taken out of the list and would be missing from
  // it afterwards.
  const std::vector<HexCell*> given = points;
  g.Run();
  // Five cells were given and three players used one each.
  EXPECT_EQ(points.size(), 2u);
  std::set<HexCell*> used;
  for (const auto& p : g.party().players) {
    HexCell* at = p->units.front()->Location();
    EXPECT_NE(std::find(given.begin(), given.end(), at), given.end()) << p->name;
    EXPECT_EQ(std::find(points.begin(), points.end(), at), points.end()) << p->name << "'s cell is still listed";
    used.insert(at);
  }
  EXPECT_EQ(used.size(), 3u);
}

TEST(InitPlayers, AStartCellWithNoRoomAroundHoldsBothUnits) {
  NewGame g;
  g.party().noBarbarians = true;
  std::vector<HexCell*> sites = StartSites(g.s, 1);
  ASSERT_EQ(sites.size(), 1u);
  // The radius includes the middle cell, which is left as it was. With mountains on all sides the
  // second unit has nowhere else to go and must share the settler's cell.
  for (HexCell* n : g.s.Grid().GetCellsInRadius(sites[0], 1))
    if (n != sites[0]) n->SetBiome(HexBiomeEnum::Mountain);
  g.s.gen->generator->startingPoints = sites;
  g.Run();
  ASSERT_EQ(g.user().units.size(), 2u);
  EXPECT_EQ(g.user().units[0]->Location(), sites[0]);
  EXPECT_EQ(g.user().units[1]->Location(), sites[0]);
}

// A world where the drawn rows hold no start at all still starts, within a bounded
// number of frames, every player on a cell of its own where a city can stand; a world
// with no such cell places nobody on ice or rock, and says so.
TEST(InitPlayers, AWorldWithoutStartCellsWhereTheyAreDrawnStartsOnlyWhereACityCanStand) {
  struct Case {
    const char* name;
    bool plainsAtThePole;
  } cases[] = {{"plains only at the pole", true}, {"nothing but mountains", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame g(WorldOf(Hex::HexWorldSizeEnum::VerySmall, 5));
    g.party().numAI = 3;
    g.party().noBarbarians = true;
    // The whole generated map is overwritten, so at most the row with zPos 1 offers a place to
    // start.
    for (HexCell* cell : g.s.Grid().cells) {
      cell->SetBiome(c.plainsAtThePole && cell->zPos == 1 ? HexBiomeEnum::Plain : HexBiomeEnum::Mountain);
      // A water level of 0 under ground at 1 keeps every cell dry, so the biome alone decides
      // whether a player can begin there.
      cell->SetWaterLevel(0);
      cell->SetElevation(1);
    }
    g.Run();
    // Far tighter than the limit in Run, so that a search which does end, but only after very many
    // tries, fails as well.
    EXPECT_LT(g.frames, 4000u);
    std::set<HexCell*> starts;
    for (const auto& p : g.party().players) {
      if (!c.plainsAtThePole) {
        EXPECT_TRUE(p->units.empty()) << p->name;
        continue;
      }
      ASSERT_EQ(p->units.size(), 2u) << p->name;
      starts.insert(p->units.front()->Location());
      for (const auto& u : p->units) EXPECT_EQ(u->Location()->biome, HexBiomeEnum::Plain) << p->name;
    }
    // On the plains each player must have a cell of its own; among nothing but mountains no cell
    // may be used.
    EXPECT_EQ(starts.size(), c.plainsAtThePole ? g.party().players.size() : 0u);
  }
}

// Start cells come from the world seed alone: the engine's stream, which shuffles
// civilizations and colours, does not move them.
TEST(InitPlayers, StartCellsFollowTheWorldSeed) {
  std::vector<int> starts[2];
  for (int run = 0; run < 2; ++run) {
    NewGame g;
    // Both runs use the same world seed and differ only in the engine's stream, which is replaced
    // before the set-up begins. If a start cell were drawn from it, the two lists could differ.
    g.s.engine.SetRandom(std::make_unique<Engine::XorShiftRandom>(run == 0 ? 3 : 4));
    g.party().numAI = 3;
    g.party().noBarbarians = true;
    g.Run();
    // Stored in list order, so the comparison also requires that each place in the list gets the
    // same cell in both runs.
    for (const auto& p : g.party().players) starts[run].push_back(p->units.front()->Location()->index);
  }
  EXPECT_EQ(starts[0], starts[1]);
}

TEST(RemoveDuplicateAbilities, KeepsTheLaterOfEqualAbilities) {
  Player p;
  auto a1 = Ability(CivilizationAbilityEnum::UnitBonus, 0, 5);
  auto a2 = Ability(CivilizationAbilityEnum::UnitBonus, 0, 5);
  a2->name = "renamed";  // names do not count
  auto b = Ability(CivilizationAbilityEnum::CityBonus, 3, 0);
  auto c = Ability(CivilizationAbilityEnum::UnitBonus, 0, 6);
  // a1 gives way to a2, which has the same kind, gold and value, and the first b gives way to the
  // last. c stays because its value is 6 and not 5. The survivors keep their order: a2, c, b.
  p.abilities = {a1, b, a2, c, b};
  HexWorld::RemoveDuplicateAbilities(p);
  EXPECT_EQ(p.abilities, (std::vector<std::shared_ptr<CivilizationAbility>>{a2, c, b}));
}

// Whatever the era, the size of the world or the number of players, each player knows
// the requirements of what it knows, has something to research, and its first units
// stand on land they may enter, on a start cell of its own.
TEST(InitPlayers, EverySizeEraAndPlayerCountStartsSoundly) {
  const Hex::HexWorldSizeEnum sizes[] = {Hex::HexWorldSizeEnum::VerySmall, Hex::HexWorldSizeEnum::Small,
                                         Hex::HexWorldSizeEnum::Medium, Hex::HexWorldSizeEnum::Big,
                                         Hex::HexWorldSizeEnum::Custom};
  const EraEnum eras[] = {EraEnum::Ancient, EraEnum::Medieval, EraEnum::Industrial, EraEnum::Modern,
                          EraEnum::Future};
  // Five sizes with seven player counts make 35 worlds.
  for (int s = 0; s < 5; ++s)
    for (int count = 2; count <= 8; ++count) {
      // Moves through the eras along with both loops, so each size meets all five. Size 0 with two
      // players gives index 2, Industrial; size 1 with the same number gives Modern.
      const EraEnum era = eras[(count + s) % 5];
      SCOPED_TRACE(testing::Message() << "size " << s << " players " << count << " era " << static_cast<int>(era));
      // The count stays below 10, so no two rounds share a seed: they run from 1002 to 1048. Even
      // counts play with fog, odd ones without.
      NewGame g(WorldOf(sizes[s], static_cast<std::uint32_t>(1000 + 10 * s + count), count % 2 == 0));
      // The count includes the user, so one fewer computer player is asked for. The barbarians
      // then make the list one longer than the count.
      g.party().numAI = count - 1;
      g.party().startEra = era;
      const Hex::HexWorldSize* size = g.s.rules->GetWorldSize(sizes[s]);
      ASSERT_NE(size, nullptr);
      // Guards against the fallback in WorldOf: without this, a size that was not applied would
      // quietly test the small world again.
      ASSERT_EQ(g.s.Grid().cellCountX, size->xSize);
      ASSERT_EQ(g.s.Grid().cellCountZ, size->zSize);
      g.Run();
      const Unit::BiomeCosts costs = Unit::GetBiomeCosts();
      const auto& players = g.party().players;
      ASSERT_EQ(players.size(), static_cast<std::size_t>(count) + 1);
      std::set<HexCell*> starts;
      for (const auto& p : players) {
        if (p->control == PlayerControlEnum::Barbarian) continue;
        // Technologies given by an era are not researched one by one, so it has to be checked that
        // none arrives without those it builds on.
        for (const TechnologyType* t : p->technologies)
          for (TechnologyTypeEnum r : t->requiredTechs)
            EXPECT_TRUE(p->KnowsTechnology(r)) << p->name << " knows " << t->name << " without its requirement";
        EXPECT_FALSE(p->GetTechnologiesToResearch().empty()) << p->name;
        ASSERT_EQ(p->units.size(), 2u) << p->name;
        for (const auto& h : p->units) {
          const Unit* u = h.Get();
          const HexCell* at = u->Location();
          ASSERT_NE(at, nullptr);
          EXPECT_EQ(u->type->dimension, UnitDimensionEnum::Land);
          EXPECT_FALSE(at->IsUnderwater()) << u->type->name;
          EXPECT_TRUE(u->IsValidDestination(at)) << u->type->name << " on biome " << static_cast<int>(at->biome);
          // The table is indexed by biome, and a negative cost marks one that cannot be entered.
          EXPECT_GE(costs[static_cast<std::size_t>(at->biome)], 0) << u->type->name;
        }
        starts.insert(p->units.front()->Location());
        EXPECT_EQ(p->diplomacies.size(), players.size() - 1);
      }
      // Each player's first unit adds its cell, so a smaller set would mean that two players begin
      // on the same one.
      EXPECT_EQ(starts.size(), static_cast<std::size_t>(count));
    }
}

}  // namespace
}  // namespace Kelvarin::Game::Testing
