// The new-game screens as a player goes through them: from the main menu's New game to a
// started world that holds exactly what was chosen, with the memory caps, the custom
// climate and resources, the civilization's points and the hot seat.

#include <gtest/gtest.h>

#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "model/hex/HexGrid.h"
#include "model/party/Player.h"
#include "model/rules/Abilities.h"
#include "model/rules/GameData.h"
#include "tests/ui/menus/MenuFixture.h"
#include "ui/menus/UIFileBrowser.h"
#include "ui/menus/newgame/NewGameScreens.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/MapEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/PartyEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI {
namespace {

namespace Ui = Engine::Ui;
using Game::Global;
using Game::ResourceTypeEnum;
using Hex::HexBiomeEnum;
using Testing::MenuFixture;

// Drives the real screens through injected clicks and then reads the outcome from the global
// party, so the tests share the menus, the party and the memory size. Each test starts with 8000
// MB, enough for Big worlds, unless it sets a smaller size before it opens the menu.
struct NewGameFixture : MenuFixture {
  // Saved by the member initializer, which runs before the constructor's body overwrites the
  // global. The size is static and outlives the fixture, so without the restore in the destructor
  // a later test would start with this one's memory.
  int oldMemory = Global::systemMemorySize;
  NewGameFixture() { Global::systemMemorySize = 8000; }
  ~NewGameFixture() override { Global::systemMemorySize = oldMemory; }

  // Looks up the global party at each call, so the answer follows whichever party is installed at
  // that moment. Don't keep the reference across a step that may replace the party.
  Hex::HexWorldParam& Param() { return Global::party->worldParam; }
  Ui::Slider& SliderAt(std::string_view path) { return *Find(path).GetComponent<Ui::Slider>(); }
  bool Interactable(std::string_view path) { return Find(path).GetComponent<Ui::Button>()->Interactable(); }
  // Presses the slider's bar at `fraction` of its length, as a player does.
  void PressSlider(std::string_view path, float fraction) {
    // The rectangle is read after this call, so the press uses the bar's position as it stands
    // then. A bar at x 100 and 200 wide, pressed at fraction 0.25, is hit at x 150, halfway up its
    // height.
    Centre(path);
    Ui::Rect bar = Ui::RequireRect(Find(path)).ScreenRect();
    Engine::Vec2 at{bar.x + bar.width * fraction, bar.y + bar.height * 0.5f};
    events->InjectMove(at);
    events->InjectDown(at);
    events->InjectUp(at);
    // The frame runs before returning, so a caller can check the party's values straight after the
    // press.
    engine->Frame();
  }
  // Items count from 0. The open list is found by its own name and not beneath the dropdown's
  // path, so the dropdown has to be clicked open first and no other list should be open.
  void Choose(std::string_view dropdown, int item) {
    Click(dropdown);
    Click("Dropdown List/Content/Item " + std::to_string(item));
  }
  // The main menu's New game, then the world type.
  void OpenWorldType() {
    ASSERT_TRUE(OpenMenu());
    Click("UIMainMenu/Buttons/NewGame");
    ASSERT_TRUE(Find("UIWorldType").ActiveSelf());
    EXPECT_FALSE(Find("UIMainMenu").ActiveSelf());
  }
};

// One whole flow by clicks, pictures of each screen, and the started world checked
// against every choice.
TEST_F(NewGameFixture, FromNewGameToAStartedWorldWithExactlyTheChosenSettings) {
  // The screens come in a fixed order: world type, size, climate, resources, civilization,
  // options. Each click on a choice or OK leads to the next one, and the assertion after it stops
  // the test there if the flow has gone elsewhere.
  OpenWorldType();
  PictureAs("UIWorldType");
  Click("UIWorldType/Box/Choices/Continents");
  EXPECT_EQ(Param().worldType, Hex::HexWorldTypeEnum::Continents);
  ASSERT_TRUE(Find("UIWorldSize").ActiveSelf());
  EXPECT_TRUE(Interactable("UIWorldSize/Box/Choices/Big")) << "8000 MB";
  Click("UIWorldSize/Box/Choices/Custom");
  ASSERT_TRUE(Find("UIWorldSize/Custom").ActiveSelf());
  PressSlider("UIWorldSize/Custom/Rows/Width/Slider", 0.25f);  // 4 + 0.25 * 12 = 7 units
  PressSlider("UIWorldSize/Custom/Rows/Height/Slider", 0.0f);   // the lowest: 3 units
  EXPECT_EQ(Param().xSize, 56);
  EXPECT_EQ(Param().zSize, 24);
  EXPECT_EQ(Find("UIWorldSize/Custom/Rows/Width/Value").GetComponent<Ui::Text>()->GetText(), "56");
  // Height runs from 3 to 12 units of 8 cells, so 0.45 gives 3 + 0.45 * 9 = 7.05. The fraction is
  // dropped, and 7 * 8 makes 56 cells. The second press also shows that a slider can be moved
  // again after it was set.
  PressSlider("UIWorldSize/Custom/Rows/Height/Slider", 0.45f);  // 3 + 4 = 7 units
  EXPECT_EQ(Param().zSize, 56);
  PictureAs("UIWorldSize");
  Click("UIWorldSize/Custom/OK");

  ASSERT_TRUE(Find("UIWorldClimat").ActiveSelf());
  Click("UIWorldClimat/Box/Choices/Custom");
  EXPECT_TRUE(Param().randomBiome) << "even with every slider left where it was";
  EXPECT_EQ(Param().desertPercent, 50);
  PressSlider("UIWorldClimat/Custom/Rows/Desert/Slider", 1.0f);
  PressSlider("UIWorldClimat/Custom/Rows/Grassland/Slider", 0.0f);
  // The ends of the climate sliders are 89 and 10, not 100 and 0, so a full press still leaves
  // room for other ground and an empty one keeps a little.
  EXPECT_EQ(Param().desertPercent, 89);
  EXPECT_EQ(Param().grassPercent, 10);
  PictureAs("UIWorldClimat");
  Click("UIWorldClimat/Custom/OK");

  ASSERT_TRUE(Find("UIWorldResources").ActiveSelf());
  PictureAs("UIWorldResources");
  Click("UIWorldResources/Box/Choices/3");
  EXPECT_TRUE(Param().useResourceRarity);
  // Uranium is brought to zero here so that the started world can be searched for it at the end of
  // the test.
  PressSlider("UIWorldResources/Custom/Weights/Rows/Uranium/Slider", 0.0f);
  PressSlider("UIWorldResources/Custom/Weights/Rows/Amount/Slider", 1.0f);
  EXPECT_EQ(Param().resourceAmount, 100);
  const std::string totals = Find("UIWorldResources/Custom/Totals/Text").GetComponent<Ui::Text>()->GetText();
  // Desert's totals 30 80 180 210 210 310 (oil, gold, stone, aluminium, uranium at 0,
  // marble) are told as each resource's chance there.
  const auto tr = [](const char* key) { return Utils::TranslationManager::GetTranslationOrKey(key); };
  // The weights behind the totals are oil 30, gold 50, stone 100, aluminium 30, uranium 0 and
  // marble 100, together 310. Gold is 50 / 310 = 16%, oil and aluminium 30 / 310 = 10% each, and
  // stone with marble 200 / 310 = 65%. Each share is rounded by itself, so the line adds up to
  // 101, and uranium has no entry in it.
  const std::string desert = tr("Desert") + ": " + tr("Gold") + " 16%, " + tr("Oil") + " 10%, " + tr("Aluminium") +
                             " 10%, " + tr("ResourcesOther") + " 65%";
  EXPECT_NE(totals.find(desert), std::string::npos) << totals;
  EXPECT_EQ(totals.find("30 80 180"), std::string::npos) << "no raw running totals";
  PictureAs("UIWorldResourcesCustom");
  Click("UIWorldResources/Custom/Weights/OK");

  ASSERT_TRUE(Find("UICivilization").ActiveSelf());
  Choose("UICivilization/Choice/Civilization", 7);  // the random choice first, then the catalogue's
  // Kept as a pointer to compare by identity after the start: the user must still refer to this
  // very civilization, not to an equal one.
  const Game::Civilization* chosen = Global::party->userPlayer->civilization;
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->type, Game::CivilizationEnum::Egypt);
  EXPECT_EQ(Find("UICivilization/Choice/Leader").GetComponent<Ui::Text>()->GetText(), chosen->leader);
  EXPECT_EQ(Find("UICivilization/Choice/Abilities").ChildCount(), chosen->abilities.size());
  // Of the 6 points to spend, half the slider takes 3 and leaves 3. In the started game the same 3
  // points show up as 150 gold on the user's ability.
  PressSlider("UICivilization/Custom/Rows/CustomStartWithMoreGold/Slider", 0.5f);  // 3 points
  auto* civScreen = Find("UICivilization").GetComponent<UICivilization>();
  EXPECT_EQ(civScreen->PointsText(), "3");
  PictureAs("UICivilization");
  Click("UICivilization/Next");

  ASSERT_TRUE(Find("UIPartyOptions").ActiveSelf());
  // Items count from 0, so 2 means two computers, 3 is King and 1 is Medieval. The table of rows
  // below checks these after the start.
  Choose("UIPartyOptions/Options/AI/Dropdown", 2);
  Choose("UIPartyOptions/Options/Level/Dropdown", 3);
  Choose("UIPartyOptions/Options/Era/Dropdown", 1);
  Click("UIPartyOptions/Flags/FogOfWar");
  Click("UIPartyOptions/Flags/NoBarbarians");
  Click("UIPartyOptions/Options/Colours/toggleBlue");
  PictureAs("UIPartyOptions");
  Click("UIPartyOptions/Start");

  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  // Taken after the start, so the checks look at the party the world runs with and not at one held
  // since the screens.
  const Game::Party& party = *Global::party;
  const Hex::HexGrid* grid = Hex::HexGrid::Instance();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->cellCountX, 56);
  EXPECT_EQ(grid->cellCountZ, 56);
  // Enums, flags and counts are all widened to one integer type so that a single loop can compare
  // them. A failure then names the choice that got lost instead of showing two bare numbers.
  struct Row {
    const char* what;
    long long got, want;
  } rows[] = {
      {"type", static_cast<int>(party.worldParam.worldType), static_cast<int>(Hex::HexWorldTypeEnum::Continents)},
      {"climate", static_cast<int>(party.worldParam.climat), static_cast<int>(Hex::HexWorldClimatEnum::Custom)},
      {"desert share", party.worldParam.desertPercent, 89},
      {"resource amount", party.worldParam.resourceAmount, 100},
      {"rarity on", party.worldParam.useResourceRarity, 1},
      {"fog", party.worldParam.useFogOfWar, 1},
      {"no barbarians", party.noBarbarians, 1},
      {"computer level", static_cast<int>(party.aiLevel), static_cast<int>(Game::AILevelEnum::King)},
      {"era", static_cast<int>(party.startEra), static_cast<int>(Game::EraEnum::Medieval)},
      {"players (user and two computers, no barbarians)", static_cast<long long>(party.players.size()), 3},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  const Game::Player& user = *party.userPlayer;
  EXPECT_EQ(user.civilization, chosen);
  EXPECT_EQ(user.name, chosen->leader);
  EXPECT_EQ(user.color, (Game::Color{0, 0, 1, 1}));
  // The custom ability is found by its type, as the civilization's own abilities may stand in the
  // same list. Entries can be null, so each is tested before its type is read.
  const auto gold = std::find_if(user.abilities.begin(), user.abilities.end(), [](const auto& a) {
    return a && a->ability == Game::CivilizationAbilityEnum::CustomStartWithMoreGold;
  });
  ASSERT_NE(gold, user.abilities.end());
  EXPECT_EQ((*gold)->gold, 150);
  // Desert cells drew their resources from the party's totals: uranium weighs nothing.
  int desertResources = 0;
  for (const Hex::HexCell* c : grid->cells) {
    if (c && c->biome == HexBiomeEnum::Desert && c->resourceType()) {
      ++desertResources;
      EXPECT_NE(c->resourceType()->type, ResourceTypeEnum::Uranium);
    }
  }
  // Without this count the uranium check would also pass on a map with no desert or no resources
  // in it. The 56 by 56 world has 3136 cells, and with the desert share at 89 and the amount at
  // 100 more than 20 are expected.
  EXPECT_GT(desertResources, 20);
}

// The memory caps: with 1500 MB or less no world type offers Big and the custom
// sliders stop at 96 by 72; Europe offers no custom size.
// What a first game shows before anything is touched: the sizes in cells, a custom
// resource amount that places resources, and the civilization's points in green.
TEST_F(NewGameFixture, AFirstGameSaysSizesStartsWithResourcesAndShowsPointsLeftInGreen) {
  OpenWorldType();
  Click("UIWorldType/Box/Choices/Fractal");
  const Game::GameData& rules = *Game::GameData::instance;
  const char* names[] = {"VerySmall", "Small", "Medium", "Big"};
  // The names must stay in the order of the size enum, since the index is cast to it: 0 is
  // VerySmall and 3 is Big.
  for (int i = 0; i < 4; ++i) {
    const Hex::HexWorldSize* size = rules.GetWorldSize(static_cast<Hex::HexWorldSizeEnum>(i));
    ASSERT_TRUE(size);
    const std::string label =
        Find(std::string("UIWorldSize/Box/Choices/") + names[i] + "/Label").GetComponent<Ui::Text>()->GetText();
    // The expected size comes from the rules and not from fixed numbers, so a changed catalogue
    // doesn't break the test while a label that disagrees with it does.
    EXPECT_NE(label.find(std::to_string(size->xSize) + " x " + std::to_string(size->zSize)), std::string::npos)
        << label;
  }
  PictureAs("UIWorldSizeCells");
  Click("UIWorldSize/Box/Choices/VerySmall");
  Click("UIWorldClimat/Box/Choices/Normal");
  Click("UIWorldResources/Box/Choices/3");
  // Read before any slider is touched. The amount must already be above zero, and the slider must
  // stand at that same amount, or a player who just presses OK would get something other than what
  // he sees.
  EXPECT_GT(Param().resourceAmount, 0);
  EXPECT_EQ(SliderAt("UIWorldResources/Custom/Weights/Rows/Amount/Slider").Value(),
            static_cast<float>(Param().resourceAmount));
  Click("UIWorldResources/Custom/Weights/OK");
  ASSERT_TRUE(Find("UICivilization").ActiveSelf());
  const Ui::Text& points = *Find("UICivilization/Custom/Points").GetComponent<Ui::Text>();
  EXPECT_EQ(points.GetText(), "6");
  EXPECT_EQ(points.GetColor(), (Engine::Color{0, 1, 0, 1})) << "green while points remain";
}

TEST_F(NewGameFixture, TheSizeScreenRefusesWorldsTooLargeForTheMemory) {
  // 1500 is the last size that is still capped; the direct call with 1501 near the end of this
  // test gets the full sizes. The fixture puts the old value back.
  Global::systemMemorySize = 1500;
  OpenWorldType();
  Click("UIWorldType/Box/Choices/Random");
  EXPECT_FALSE(Interactable("UIWorldSize/Box/Choices/Big"));
  EXPECT_TRUE(Interactable("UIWorldSize/Box/Choices/Custom"));
  EXPECT_NE(Find("UIWorldSize/Box/Memory").GetComponent<Ui::Text>()->GetText().find("96 by 72"), std::string::npos);
  // A click on the greyed button goes through the same events as any other, so this checks that
  // the button refuses it and not just that it looks disabled.
  Click("UIWorldSize/Box/Choices/Big");
  EXPECT_TRUE(Find("UIWorldSize").ActiveSelf()) << "a refused size goes nowhere";
  Click("UIWorldSize/Box/Choices/Custom");
  PressSlider("UIWorldSize/Custom/Rows/Width/Slider", 1.0f);
  PressSlider("UIWorldSize/Custom/Rows/Height/Slider", 1.0f);
  // The capped sliders end at 12 and 9 units of 8 cells, which makes 96 by 72. With more memory
  // they end at 16 and 12 units, 128 by 96.
  EXPECT_EQ(Param().xSize, 96);
  EXPECT_EQ(Param().zSize, 72);
  PictureAs("UIWorldSizeCapped");
  Click("UIWorldSize/Back");
  Click("UIWorldType/Box/Choices/Europe");
  // Custom is missing here because of the world type, Big because of the memory, which is still
  // 1500.
  EXPECT_FALSE(Interactable("UIWorldSize/Box/Choices/Custom"));
  EXPECT_TRUE(Interactable("UIWorldSize/Box/Choices/Small"));
  EXPECT_FALSE(Interactable("UIWorldSize/Box/Choices/Big"));
  Click("UIWorldSize/Box/Choices/Small");
  EXPECT_EQ(Param().xSize, 64);
  EXPECT_EQ(Param().zSize, 48);

  // A map file of its own decides size, climate and resources: straight to the civilization.
  Click("UIWorldClimat/Back");
  Click("UIWorldSize/Back");
  Click("UIWorldType/Box/Choices/Custom");
  EXPECT_TRUE(Find("UIFileBrowser").ActiveSelf());
  // The test answers in the browser's place by calling FileSelected itself, first with no file and
  // then with a path. The path is just stored in the party, and the test ends before a world would
  // be loaded from it.
  Find("UIFileBrowser").GetComponent<UIFileBrowser>()->Hide();
  auto* type = Find("UIWorldType").GetComponent<UIWorldType>();
  type->FileSelected(std::nullopt);
  EXPECT_TRUE(Find("UIWorldType").ActiveSelf()) << "the browser closed without a file";
  type->FileSelected("maps/mine.vdnm");
  EXPECT_EQ(Param().worldType, Hex::HexWorldTypeEnum::Custom);
  EXPECT_EQ(Param().worldMapFile, "maps/mine.vdnm");
  EXPECT_TRUE(Find("UICivilization").ActiveSelf());

  // Answers that no size has a built-in map. Earth then offers nothing at all, while Fractal, in
  // the call below, still offers Big and Custom and so doesn't depend on such a map.
  const auto none = [](Hex::HexWorldSizeEnum) { return false; };
  const NewGame::SizeChoices earth = NewGame::SizesFor(Hex::HexWorldTypeEnum::Earth, 4000, none);
  EXPECT_FALSE(earth.verySmall || earth.small || earth.medium || earth.big || earth.custom) << "no built-in map";
  const NewGame::SizeChoices big = NewGame::SizesFor(Hex::HexWorldTypeEnum::Fractal, 1501, none);
  EXPECT_TRUE(big.big && big.custom);
  EXPECT_EQ(big.maxWidth * 8, 128);
  EXPECT_EQ(big.maxHeight * 8, 96);
  // The fraction of a unit is dropped, not rounded: 10.7 becomes 10 units, or 80 cells, where
  // rounding would give 88. Values beyond the cap are held at 16 units, and negative ones at 1
  // unit.
  EXPECT_EQ(NewGame::SliderCells(10.7f, 16), 80);
  EXPECT_EQ(NewGame::SliderCells(1e9f, 16), 128) << "held at the cap";
  EXPECT_EQ(NewGame::SliderCells(-3, 16), 8);
}

// The smallest custom world the sliders allow starts with its players on land.
TEST_F(NewGameFixture, ACustomWorldAtTheSlidersLowestStarts) {
  OpenWorldType();
  Click("UIWorldType/Box/Choices/Continents");
  Click("UIWorldSize/Box/Choices/Custom");
  PressSlider("UIWorldSize/Custom/Rows/Width/Slider", 0.0f);
  PressSlider("UIWorldSize/Custom/Rows/Height/Slider", 0.0f);
  Click("UIWorldSize/Custom/OK");
  Click("UIWorldClimat/Box/Choices/Random");
  // This choice goes straight on to the civilization, while choice 3 opens the custom weights and
  // waits for their OK.
  Click("UIWorldResources/Box/Choices/4");
  Click("UICivilization/Next");
  Choose("UIPartyOptions/Options/AI/Dropdown", 1);
  Click("UIPartyOptions/Start");
  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  ASSERT_TRUE(Hex::HexGrid::Instance());
  // The lowest width is 4 units and the lowest height 3, which makes 32 by 24 cells. That leaves
  // little room for starting places, so the user's units are checked below as well.
  EXPECT_EQ(Hex::HexGrid::Instance()->cellCountX, 32);
  EXPECT_EQ(Hex::HexGrid::Instance()->cellCountZ, 24);
  EXPECT_FALSE(Global::party->userPlayer->units.empty());
  EXPECT_TRUE(Global::party->worldParam.randomBiome);
}

// The resource screen writes into the party only: the shared catalogue keeps its
// totals whatever the sliders do, and the fixed default lists never run past a
// biome's own list.
TEST_F(NewGameFixture, TheResourceScreenChangesThePartysRaritiesNeverTheCatalogue) {
  const std::shared_ptr<Game::GameData> rules = Testing::ShippedRules();
  // The lists are copied and not referenced, so a change in the shared catalogue would show up as
  // a difference from this copy.
  std::vector<std::vector<int>> before;
  for (const auto& t : rules->terrainResources) before.push_back(t.resourceRarity);
  OpenWorldType();
  Click("UIWorldType/Box/Choices/Fractal");
  Click("UIWorldSize/Box/Choices/VerySmall");
  Click("UIWorldClimat/Box/Choices/Normal");
  Click("UIWorldResources/Box/Choices/3");
  PressSlider("UIWorldResources/Custom/Weights/Rows/Gold/Slider", 1.0f);
  PressSlider("UIWorldResources/Custom/Weights/Rows/Other/Slider", 0.0f);
  std::vector<std::vector<int>> after;
  for (const auto& t : rules->terrainResources) after.push_back(t.resourceRarity);
  EXPECT_EQ(after, before) << "the catalogue is shared by every game";
  const auto desert = std::find_if(Param().resourceRarities.begin(), Param().resourceRarities.end(),
                                   [](const auto& r) { return r.biome == HexBiomeEnum::Desert; });
  ASSERT_NE(desert, Param().resourceRarities.end());
  // Desert: oil 30, gold 200, stone 0, aluminium 30, uranium 10, marble 0.
  EXPECT_EQ(desert->totals, (std::vector<int>{30, 230, 230, 260, 270, 270}));

  // A preset afterwards: the weights and the fixed lists come back, as far as each list reaches.
  Click("UIWorldResources/Back");
  Click("UIWorldClimat/Box/Choices/Normal");
  Click("UIWorldResources/Box/Choices/1");
  EXPECT_FALSE(Param().useResourceRarity);
  // The preset may give any amount from 20 to 29, so the bounds are checked and not one value.
  EXPECT_GE(Param().resourceAmount, 20);
  EXPECT_LE(Param().resourceAmount, 29);
  for (const auto& t : rules->terrainResources) after.push_back(t.resourceRarity);
  after.resize(before.size());
  EXPECT_EQ(after, before);

  // Works on the rules directly, without the screens, to reach inputs no slider can give: a
  // resource without a slider and a negative weight. Both are refused by returning false.
  NewGame::PartyRarities own(*rules);
  EXPECT_FALSE(own.SetWeight(ResourceTypeEnum::Wheat, 5)) << "no slider of its own";
  EXPECT_FALSE(own.SetWeight(ResourceTypeEnum::Gold, -1));
  EXPECT_EQ(own.WeightOf(ResourceTypeEnum::Uranium), 10);
  // Returns how many default entries found no place. Plain alone has 17 defaults for 9 resources,
  // so 8 are left out and its list ends at 9 entries, which the size check below confirms.
  const int refused = own.ResetToDefaults();
  EXPECT_GT(refused, 0) << "Plain's seventeen defaults against its nine resources";
  const std::vector<int>* plain = own.TotalsOf(HexBiomeEnum::Plain);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->size(), rules->GetTerrainResources(HexBiomeEnum::Plain)->resourceTypes.size());
  EXPECT_EQ(plain->front(), 50);
  // With each weight at 0 the running totals must be 0 throughout. A total above that would mean a
  // biome holds a resource that no weight controls.
  for (const auto& w : own.Weights()) own.SetWeight(w.res, 0);
  for (const auto& t : rules->terrainResources)
    for (int v : *own.TotalsOf(t.biome)) EXPECT_EQ(v, 0);
}

// Civilization points and badges, and the refusals of the option setters.
TEST(NewGameChoices, BadgesPointsAndOptionsFollowTheirRules) {
  Game::CivilizationAbility a;
  a.defense = 10;
  a.defenseIsPercent = true;
  a.move = 1;
  a.gold = 3;
  a.visibility = 2;
  // The badges come in an order of their own, not that in which the fields were set: defence,
  // gold, then move, though move was set before gold. Three is the limit, so visibility is the one
  // left out.
  const auto badges = NewGame::AbilityBadges(a);
  ASSERT_EQ(badges.size(), 3u) << "the fourth is dropped";
  EXPECT_EQ(badges[0].text, "+10%");
  EXPECT_EQ(badges[1].text, "+3");
  EXPECT_EQ(badges[2].icon, Game::IconTypeEnum::Move);
  EXPECT_EQ(badges[2].text, "+1");
  // 6 points less 3 and 4 gives -1. The result isn't held at zero, because the negative value is
  // what turns the text red and blocks the next button.
  EXPECT_EQ(NewGame::PointsLeft({3, 4}), -1);
  EXPECT_EQ(NewGame::PointsColor(-1), (Engine::Color{1, 0, 0, 1}));
  Game::CivilizationAbility land;
  land.ability = Game::CivilizationAbilityEnum::CustomLandMaster;
  // The call both returns the numbers and writes the growth into the ability passed in, so the two
  // are checked apart.
  EXPECT_EQ(NewGame::ApplyCustomAbility(land, 2), (std::vector<int>{10, 2}));
  EXPECT_EQ(land.growth, 10);
  EXPECT_EQ(NewGame::SecondsOfTimeOption(0), 30);
  EXPECT_EQ(NewGame::SecondsOfTimeOption(3), 120);
  EXPECT_FALSE(NewGame::EraOfOption(5));
  EXPECT_FALSE(NewGame::ColorOfToggle("toggleRed"));
  // One parameter set goes through all three refused choices and is compared with a fresh one at
  // the end, so a partial write by any of them would show. Size 4 is the first index past Big.
  Hex::HexWorldParam p;
  Engine::XorShiftRandom random(3);
  EXPECT_FALSE(NewGame::ChooseClimate(p, 9, random));
  EXPECT_FALSE(NewGame::ChooseResourcePreset(p, 5, random));
  EXPECT_FALSE(NewGame::ChooseWorldSize(p, 4, *Testing::ShippedRules()));
  EXPECT_EQ(p, Hex::HexWorldParam()) << "refused choices write nothing";
}

// Hot seat: the second human picks after the first, a civilization taken is refused, the
// custom points block the next button, and the started game hands the turn over.
TEST_F(NewGameFixture, AHotSeatPartyOfTwoHumansStartsAndHandsTheTurnOver) {
  OpenWorldType();
  Click("UIWorldType/Box/Choices/Fractal");
  Click("UIWorldSize/Box/Choices/VerySmall");
  Click("UIWorldClimat/Box/Choices/Wet");
  Click("UIWorldResources/Box/Choices/2");
  Choose("UICivilization/Choice/Civilization", 1);
  const Game::Civilization* first = Global::party->userPlayer->civilization;
  PressSlider("UICivilization/Custom/Rows/CustomMerchant/Slider", 1.0f);
  PressSlider("UICivilization/Custom/Rows/CustomWorker/Slider", 0.2f);
  // The same screen object serves both humans, so this pointer is used again for the second one's
  // messages.
  auto* civ = Find("UICivilization").GetComponent<UICivilization>();
  // The two sliders together ask for 7 of the 6 points. Next has to refuse until the worker slider
  // goes back to zero.
  EXPECT_EQ(civ->PointsText(), "-1");
  Click("UICivilization/Next");
  EXPECT_TRUE(Find("UICivilization").ActiveSelf()) << "too many points";
  PressSlider("UICivilization/Custom/Rows/CustomWorker/Slider", 0.0f);
  Click("UICivilization/Next");
  ASSERT_TRUE(Find("UIPartyOptions").ActiveSelf());
  Choose("UIPartyOptions/Options/Mode/Dropdown", 1);
  EXPECT_FALSE(Find("UIPartyOptions/Options/Colours").ActiveSelf());
  EXPECT_TRUE(Find("UIPartyOptions/Options/Time").ActiveSelf());
  Click("UIPartyOptions/Start");
  EXPECT_TRUE(Find("UIPartyOptions").ActiveSelf()) << "one human is no hot seat";
  Choose("UIPartyOptions/Options/Humans/Dropdown", 1);
  Choose("UIPartyOptions/Options/Time/Dropdown", 0);
  // With two humans this press doesn't start the world yet. It adds the second player and returns
  // to the civilization screen for his choice.
  Click("UIPartyOptions/Start");
  ASSERT_EQ(Global::party->players.size(), 2u);
  EXPECT_EQ(Global::party->players[1]->id, 2);
  ASSERT_TRUE(Find("UICivilization").ActiveSelf());
  EXPECT_NE(civ->Message().find("Player 2"), std::string::npos);
  Choose("UICivilization/Choice/Civilization", 1);
  EXPECT_NE(civ->Message().find("Already selected"), std::string::npos);
  // A player who hasn't chosen holds a civilization of type None, and a refused pick must leave it
  // so.
  EXPECT_EQ(Global::party->players[1]->civilization->type, Game::CivilizationEnum::None);
  Choose("UICivilization/Choice/Civilization", 2);
  EXPECT_EQ(civ->Message(), "Player 2, select your civilization");
  PictureAs("UICivilizationHotSeat");
  // The last human has now chosen, so this Next starts the world instead of showing the options
  // again.
  Click("UICivilization/Next");

  Game::HexWorld* world = WorldStarted();
  ASSERT_TRUE(world);
  const Game::Party& party = *Global::party;
  EXPECT_EQ(party.mode, Game::PartyModeEnum::LocalMultiplayer);
  EXPECT_EQ(party.timePerTurn, 30);
  // At least two and not exactly two, because barbarians weren't switched off in this test and may
  // hold a further seat.
  ASSERT_GE(party.players.size(), 2u);
  EXPECT_EQ(party.players[0]->civilization, first);
  EXPECT_NE(party.players[1]->civilization, first);
  ASSERT_EQ(party.userPlayer, party.players[0]);
  Game::UIEndOfTurn* button = world->uiEndOfTurn.Get();
  ASSERT_TRUE(button);
  button->DoEndOfTurn();
  // The device passes to the second human.
  const std::shared_ptr<Game::Player> second = party.players[1];
  // Waits for both the new user and the end of the turn's processing, as the user could change
  // while the turn is still being worked through. The limit keeps a turn that never passes from
  // hanging the test; the check after it then reports the failure.
  RunUntil([&] { return Global::party->userPlayer == second && !world->isEndOfTurn; }, 5000);
  EXPECT_EQ(Global::party->userPlayer, second);
}

}  // namespace
}  // namespace Kelvarin::UI
