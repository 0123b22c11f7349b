// The top bar over the small game: its figures from the user's player, the list and
// technology buttons through their slots, and the switches kept in the preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Preferences.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/party/SceneSlots.h"
#include "model/rules/Records.h"
#include "model/services/Settings.h"
#include "model/services/ViewRefresh.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/TempDir.h"
#include "tests/ui/hud/HudFixture.h"

namespace Kelvarin::UI {
namespace {

using Game::Settings;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
struct TopBar : Testing::HudFixture {};

TEST(TopBarTexts, GoldReadsWithTheSignOfItsIncome) {
  // A negative income brings its own minus, while zero counts as positive and reads "+0".
  const struct {
    int gold, income;
    const char* text;
  } cases[] = {{250, 12, "250 (+12)"}, {250, -3, "250 (-3)"}, {80, -3, "80 (-3)"}, {0, 0, "0 (+0)"}};
  for (const auto& c : cases) EXPECT_EQ(GoldText(c.gold, c.income), c.text);
}

TEST_F(TopBar, ShowsTheUsersGoldAndResearchAsTheyChange) {
  OpenHud();
  Game::Player& user = Game().User();
  // The cast turns the panel into its slot base, so both sides are the same kind of pointer and
  // compare as one object.
  EXPECT_EQ(Game::ResourceBarSlot::Instance(), static_cast<Game::ResourceBarSlot*>(hud.topBar.Get()))
      << "the bar serves the model's resource bar";
  user.gold = 250;
  user.goldPerTurn = 12;
  user.currentResearch = nullptr;
  // Goes through the model's slot and takes effect at once, with no frame in between.
  Game::SceneSlots::UpdateResourceBar();
  EXPECT_EQ(hud.topBar->Gold(), "250 (+12)");
  EXPECT_EQ(hud.topBar->Research(), "No research");

  // An order marks the bar stale; it follows at the end of the frame.
  const std::vector<const Game::TechnologyType*> open = user.GetTechnologiesToResearch();
  ASSERT_FALSE(open.empty());
  // These fields are written without a setter, so nothing tells the bar; the request below does,
  // and the frame carries it out.
  user.currentResearch = open.front();
  user.searchPerTurn = 2;
  user.gold = 80;
  user.goldPerTurn = -3;
  Game::ViewRefresh::Request(Game::View::ResourceBar);
  engine->Frame();
  EXPECT_EQ(hud.topBar->Gold(), "80 (-3)");
  const int turns = user.GetTimeToResearch(open.front()->type);
  // Makes sure the next check meets the form with a number. Zero research income gives "~"
  // instead, as tested further down.
  ASSERT_GT(turns, 0);
  EXPECT_EQ(hud.topBar->Research(), open.front()->name + "(" + std::to_string(turns) + " Turn)");

  user.searchPerTurn = 0;
  hud.topBar->UpdateResourceBar();
  EXPECT_EQ(hud.topBar->Research(), open.front()->name + "(~ Turn)") << "no research income";
  Picture(*hud.topBar);
}

TEST_F(TopBar, ListButtonsFlipTheirPanelAndHideTheOthers) {
  Testing::PanelDouble<Game::UnitsListSlot> units;
  Testing::PanelDouble<Game::CitiesListSlot> cities;
  Testing::PanelDouble<Game::MoonBuildingsSlot> moon;
  Testing::PanelDouble<Game::SpiesListSlot> spies;
  Testing::PanelDouble<Game::PlayersListSlot> players;
  Testing::PanelDouble<Game::TechnologyWindowSlot> technology;
  OpenHud();
  Click("TopBar/Bar/Units");
  EXPECT_TRUE(units.shown);
  Click("TopBar/Bar/Units");
  EXPECT_FALSE(units.shown) << "a second press hides the list";

  // Opened again first, so that the press on Cities has a list to hide.
  Click("TopBar/Bar/Units");
  Click("TopBar/Bar/Cities");
  EXPECT_FALSE(units.shown);
  EXPECT_TRUE(cities.shown);
  // The order matters because a press flips its panel. Cities is open on entry, so it comes last:
  // by then another list has hidden it and the press shows it again. Placed first, its press would
  // close it.
  const struct {
    const char* button;
    const bool* shown;
  } rows[] = {{"TopBar/Bar/MoonBuildings", &moon.shown},
              {"TopBar/Bar/Spies", &spies.shown},
              {"TopBar/Bar/Players", &players.shown},
              {"TopBar/Bar/Units", &units.shown},
              {"TopBar/Bar/Cities", &cities.shown}};
  for (const auto& r : rows) {
    Click(r.button);
    // The pointers serve as identity: the expected value is true just for the row whose button was
    // pressed, and false for the others.
    for (const auto& other : rows) EXPECT_EQ(*other.shown, other.shown == r.shown) << r.button;
  }
  Click("TopBar/Bar/Technology");
  EXPECT_TRUE(technology.shown);
  EXPECT_TRUE(cities.shown) << "the technology window leaves the lists alone";
  Click("TopBar/Bar/Technology");
  EXPECT_FALSE(technology.shown);

  // Nothing moves during an end of turn.
  world->isEndOfTurn = true;
  // Units and Technology are hidden here and Cities is shown. A press that got through would
  // change at least one of the three checks below.
  Click("TopBar/Bar/Units");
  Click("TopBar/Bar/Technology");
  EXPECT_FALSE(units.shown);
  EXPECT_TRUE(cities.shown);
  EXPECT_FALSE(technology.shown);
  world->isEndOfTurn = false;
}

TEST_F(TopBar, SwitchesAreKeptInThePreferencesAcrossARestart) {
  Engine::Testing::TempDir dir;
  // Plays one start of the program: a fresh Preferences on the same file, attached and then
  // loaded. Every name asked of the last argument gets "C.UTF-8", so the machine's own language
  // has no say. The caller must keep the result alive, since Settings is handed a plain pointer.
  // On a second run the new object is attached before the assignment frees the old one.
  auto run = [&] {
    auto prefs = std::make_unique<Engine::Preferences>(dir / "prefs.txt");
    Settings::Attach(prefs.get(), nullptr, [](std::string_view) -> std::optional<std::string> { return "C.UTF-8"; });
    Settings::LoadPlayerPrefs();
    return prefs;
  };
  std::unique_ptr<Engine::Preferences> prefs = run();
  // Both switches must begin on, or the presses below would turn them on instead of off.
  ASSERT_TRUE(Settings::showGrid && Settings::showResOnMap);
  OpenHud();
  Click("TopBar/Toggles/Grid");
  Click("TopBar/Toggles/Resources");
  Click("TopBar/Toggles/Music");
  EXPECT_FALSE(Settings::showGrid);
  EXPECT_FALSE(Settings::showResOnMap);
  EXPECT_EQ(Settings::musicVolume, 0.0f);
  EXPECT_EQ(Settings::soundVolume, 1.0f);

  // The next run reads them back, and a new bar shows them so.
  prefs = run();
  EXPECT_FALSE(Settings::showGrid);
  EXPECT_FALSE(Settings::showResOnMap);
  EXPECT_EQ(Settings::musicVolume, 0.0f);
  EXPECT_EQ(Settings::soundVolume, 1.0f);
  UITopBar* again = stack->Open<UITopBar>("hud/TopBar");
  ASSERT_TRUE(again);
  // Looks below the new bar's own object, because the first bar is still open under the same name.
  // A path that finds nothing reads as off.
  auto on = [&](const char* path) {
    Engine::Object* o = FindPath(again->GetObject(), path);
    return o && o->GetComponent<Engine::Ui::Toggle>()->IsOn();
  };
  EXPECT_FALSE(on("Toggles/Grid"));
  EXPECT_FALSE(on("Toggles/Music"));
  EXPECT_TRUE(on("Toggles/Sound"));
  // Detached before prefs is freed at the end of the test, so the static settings keep no pointer
  // to it.
  Settings::Attach(nullptr, nullptr, {});
}

// The resource switch over the small game: learning the technologies that reveal the
// map's resources shows their icons on the cells the user has seen, the switch hides
// them all and shows the same ones again.
TEST_F(TopBar, TheResourceSwitchShowsAndHidesTheIconsOfKnownResourcesOnSeenCells) {
  // The setting is static and may carry a value from an earlier test.
  Settings::showResOnMap = true;
  OpenHud();
  Game::Player& user = Game().User();
  std::vector<Hex::HexCell*> resourceCells;
  for (Hex::HexCell* c : Hex::HexGrid::Instance()->cells)
    if (c && c->resourceOnMap) resourceCells.push_back(c);
  ASSERT_FALSE(resourceCells.empty()) << "every resource cell has its icon";
  // Lists the cells in grid order, so two results can be compared directly as vectors.
  auto shown = [&] {
    std::vector<Hex::HexCell*> out;
    for (Hex::HexCell* c : resourceCells)
      if (c->resourceOnMap.Get()->GetObject().ActiveSelf()) out.push_back(c);
    return out;
  };
  // Once every revealing technology is known, only what the user has seen decides which icons
  // show.
  for (const Game::TechnologyType& tech : Game::GameData::instance->technologies)
    if (!tech.resourcesRevealed.empty() && !user.KnowsTechnology(tech.type)) user.AddTechnology(tech);
  const std::vector<Hex::HexCell*> known = shown();
  const bool fog = Game().party->worldParam.useFogOfWar;
  std::size_t seen = 0;
  for (Hex::HexCell* c : resourceCells) {
    const bool sees = !fog || user.visibility[static_cast<std::size_t>(c->index)];
    seen += sees ? 1 : 0;
    // Works both ways: a seen cell must have its icon and an unseen one must not. Without fog
    // every cell counts as seen.
    EXPECT_EQ(std::find(known.begin(), known.end(), c) != known.end(), sees) << "cell " << c->index;
  }
  // With no seen cell, the comparison after the two presses would match one empty list with
  // another.
  ASSERT_GT(seen, 0u) << "the user sees some resource";

  Click("TopBar/Toggles/Resources");
  EXPECT_FALSE(Settings::showResOnMap);
  EXPECT_TRUE(shown().empty());
  Click("TopBar/Toggles/Resources");
  EXPECT_TRUE(Settings::showResOnMap);
  EXPECT_EQ(shown(), known);
}

}  // namespace
}  // namespace Kelvarin::UI
