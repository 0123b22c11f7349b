// The research panel and the announcement of a technology over a small real game, driven
// through the event system: research chosen from the list and from the tree, refused for
// a technology not yet open, and the announcement after the turn that completes one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "tests/ui/common/ScreenFixture.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIWidgets.h"
#include "ui/screens/technology/TechTree.h"
#include "ui/screens/technology/UITechnology.h"
#include "ui/screens/technology/UITechnologyDiscovered.h"
#include "model/party/Party.h"
#include "model/rules/AdvisorData.h"
#include "world/AdvisorScene.h"
#include "world/Orders.h"
#include "world/TechnologySlots.h"
#include "model/enums/AdvisorEnums.h"
#include "model/enums/BuildingEnums.h"
#include "model/enums/CivilizationEnums.h"
#include "model/enums/ResourceEnums.h"
#include "model/enums/TechnologyEnums.h"
#include "model/enums/UnitEnums.h"
#include "model/enums/UnitDimensionEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {
namespace {

using Game::TechnologyTypeEnum;

// Both windows are opened on the fixture's stack before each test and then reached through these
// pointers, which the tests use without checking again. The helpers below read what is drawn from
// the objects by path.
struct TechnologyScreens : Testing::ScreenFixture {
  UITechnology* window = nullptr;
  UITechnologyDiscovered* discovered = nullptr;
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test's body from running, so the bodies can rely on a
    // started game and on both windows being there.
    ASSERT_TRUE(Game().started);
    window = stack->Open<UITechnology>("screens/technology/Technology");
    discovered = stack->Open<UITechnologyDiscovered>("screens/technology/TechnologyDiscovered");
    ASSERT_TRUE(window && discovered);
  }
  // The reference points into the installed rules. The tests compare its address with the player's
  // current research and with the technology a window shows. The type asked for must exist in the
  // rules, as the pointer is not checked.
  const Game::TechnologyType& Tech(TechnologyTypeEnum t) { return *Game::GameData::instance->GetTechnology(t); }
  // The texture the image at `path` draws, and the one of the shipped icon at `icon`.
  std::shared_ptr<Engine::Texture> DrawnTexture(std::string_view path) {
    auto* image = Find(path).GetComponent<Engine::Ui::Image>();
    // An object without an image gives null.
    return image ? image->GetSprite().texture : nullptr;
  }
  // A name with no sprite gives null, just as an object without an image does above. Two nulls
  // would compare equal, so a test first asserts that the shipped icon exists and only then
  // compares the textures.
  static std::shared_ptr<Engine::Texture> Shipped(const std::string& icon) {
    std::optional<Engine::Ui::Sprite> sprite = IconSprite(icon);
    return sprite ? sprite->texture : nullptr;
  }
  std::string TextAt(std::string_view path) {
    auto* t = Find(path).GetComponent<Engine::Ui::Text>();
    // An object with no text reads as an empty string, the same as one whose text is empty.
    return t ? t->GetText() : std::string();
  }
};

TEST_F(TechnologyScreens, TheEndOfTurnButtonsSlotOpensTheListAndARowChoosesTheResearch) {
  // The rest of the program reaches the panel through this slot, so it has to hold the very window
  // the fixture opened.
  ASSERT_EQ(Game::TechnologyWindowSlot::Instance(), window);
  Game::TechnologyWindowSlot::Instance()->Show();
  ASSERT_TRUE(window->IsShown());
  Game::Player& user = Game().User();
  // The list is read before anything is chosen. Its last entry is the one clicked below, so that
  // finding it at the head later shows that it moved, as long as more than one is open.
  const std::vector<const Game::TechnologyType*> open = user.GetTechnologiesToResearch();
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(window->Rows().size(), open.size());
  // Row objects are named after the technology's enum value, while the text inside them is the
  // translated name.
  const std::string row = "UITechnology/Research/List/Viewport/Content/" + std::string(Kelvarin::EnumName(open.back()->type));
  EXPECT_EQ(TextAt(row + "/Name"), Utils::TranslationManager::GetTranslationOrKey(open.back()->name));
  // Each row under its technology's icon, with what it unlocks as the shipped icons
  // rather than their names.
  std::size_t pictured = 0;
  for (const Game::TechnologyType* tech : open) {
    const std::string at = "UITechnology/Research/List/Viewport/Content/" + std::string(Kelvarin::EnumName(tech->type));
    ASSERT_TRUE(Shipped(tech->icon)) << tech->icon;
    EXPECT_EQ(DrawnTexture(at + "/Icon"), Shipped(tech->icon));
    const std::vector<Unlock> unlocks = ResearchRowUnlocks(*Game::GameData::instance, *tech);
    // A row has five feature places, numbered from 1, hence the i + 1 in the path. With three
    // unlocks only Feature1 to Feature3 are looked at.
    for (std::size_t i = 0; i < std::min<std::size_t>(unlocks.size(), 5); ++i) {
      const std::string feature = at + "/Features/Feature" + std::to_string(i + 1);
      ASSERT_TRUE(Shipped(unlocks[i].icon)) << unlocks[i].icon;
      EXPECT_EQ(DrawnTexture(feature), Shipped(unlocks[i].icon)) << feature;
      // The label stays empty when the icon is found, so a name is not written across the picture.
      EXPECT_EQ(TextAt(feature + "/Label"), "") << feature;
      ++pictured;
    }
  }
  // Without this count the inner loop could run zero times and the test would still pass.
  EXPECT_GT(pictured, 0u) << "the open technologies unlock something";
  PictureAs("TechnologyResearchList");
  Click(row);
  // The click must hand over the same record the player's list held, compared by address.
  EXPECT_EQ(user.currentResearch, open.back());
  EXPECT_FALSE(window->IsShown()) << "the panel closes once research is chosen";
  // Opened again, the chosen research heads the list.
  window->Show();
  ASSERT_FALSE(window->Rows().empty());
  // Choosing a research does not take it off the list; it is put at the front when the list is
  // built again.
  EXPECT_EQ(window->Rows().front(), open.back());
}

TEST_F(TechnologyScreens, TheTreeChoosesAnOpenTechnologyAndRefusesOneNotYetReachable) {
  Game::Player& user = Game().User();
  window->Show();
  Click("UITechnology/Research/Buttons/TreeButton");
  ASSERT_TRUE(window->TreeShown());
  const std::size_t techs = Game::GameData::instance->technologies.size();
  std::size_t nodes = 0, links = 0;
  // The children come in drawing order, later ones over earlier ones. A child with a UILine is a
  // link, and the others are counted as nodes.
  for (Engine::Object* o : Find("UITechnology/Tree/Scroll/Viewport/Content").Children()) {
    if (o->GetComponent<UILine>()) {
      ++links;
      // Since the node count is still zero whenever a link is met, a single link placed after a
      // node fails here.
      EXPECT_EQ(nodes, 0u) << "every link is drawn under the nodes";
    } else {
      ++nodes;
    }
  }
  EXPECT_EQ(nodes, techs);
  EXPECT_GT(links, techs / 2);
  // Known technologies are grey.
  auto colour = [&](TechnologyTypeEnum t) {
    // Nodes are named by the enum value like the rows of the list, and their state is read from
    // the tint of their own image.
    return Find("UITechnology/Tree/Scroll/Viewport/Content/" + std::string(Kelvarin::EnumName(t)))
        .GetComponent<Engine::Ui::Image>()
        ->GetColor();
  };
  ASSERT_TRUE(user.KnowsTechnology(TechnologyTypeEnum::Agriculture));
  EXPECT_EQ(colour(TechnologyTypeEnum::Agriculture), Engine::Color(0.5f, 0.5f, 0.5f, 1));
  // Each node shows what it unlocks as the shipped icons, without the names over them.
  const std::string pottery = "UITechnology/Tree/Scroll/Viewport/Content/Pottery/Icons/Icon1";
  // The same function that the layout-free tests cover says what the node should show, for the
  // user's civilization, and the first entry belongs in Icon1.
  const std::vector<Unlock> unlocks =
      TreeNodeUnlocks(*Game::GameData::instance, Tech(TechnologyTypeEnum::Pottery), CivilizationOf(user));
  ASSERT_FALSE(unlocks.empty());
  ASSERT_TRUE(Shipped(unlocks.front().icon)) << unlocks.front().icon;
  EXPECT_EQ(DrawnTexture(pottery), Shipped(unlocks.front().icon));
  EXPECT_EQ(TextAt(pottery + "/Label"), "");
  // An icon keeps its square however few share the node's row.
  engine->Frame();
  std::size_t single = 0;
  for (const auto& tech : Game::GameData::instance->technologies) {
    // The None record gets no node, so there is no object to look up for it.
    if (tech.type == TechnologyTypeEnum::None) continue;
    // A node shows four icons at most; a technology with six unlocks is checked for Icon1 to
    // Icon4.
    const std::size_t count =
        std::min<std::size_t>(TreeNodeUnlocks(*Game::GameData::instance, tech, CivilizationOf(user)).size(), 4);
    // Nodes with one icon are the telling case, since a row that stretches its children would pull
    // a lone icon out of its square. The count is checked after the loop so that the case is known
    // to have occurred.
    if (count == 1) ++single;
    const std::string node = "UITechnology/Tree/Scroll/Viewport/Content/" + std::string(Kelvarin::EnumName(tech.type));
    for (std::size_t i = 0; i < count; ++i) {
      const Engine::Ui::Rect drawn =
          Engine::Ui::RequireRect(Find(node + "/Icons/Icon" + std::to_string(i + 1))).ScreenRect();
      EXPECT_GT(drawn.width, 0) << node;
      // The size is taken on screen after the layout has run, so it includes what the row does to
      // the icon and not just the size set on it.
      EXPECT_FLOAT_EQ(drawn.width, drawn.height) << node << " icon " << i + 1;
    }
  }
  EXPECT_GT(single, 0u) << "some technology unlocks one thing only";
  PictureAs("TechnologyTree");

  // Writing needs Pottery: its detail offers no research, and the order is refused.
  const Game::TechnologyType& writing = Tech(TechnologyTypeEnum::Writing);
  // Pottery must still be unknown, or Writing would be open and the refusals below would have no
  // cause.
  ASSERT_FALSE(user.KnowsTechnology(TechnologyTypeEnum::Pottery));
  // Remembered so that the checks after the click and after the order compare with the actual
  // state, which may also be no research at all.
  const Game::TechnologyType* before = user.currentResearch;
  window->ShowTechDetail(writing);
  // The refusal is checked at three levels: the button is locked, a click on it changes nothing,
  // and the order given directly, past the window, is turned down too.
  EXPECT_FALSE(Find("UITechnology/Detail/Buttons/Research").GetComponent<Engine::Ui::Button>()->Interactable());
  Click("UITechnology/Detail/Buttons/Research");
  EXPECT_EQ(user.currentResearch, before);
  // Invalid means that this technology cannot be researched now. While a turn ends the answer is
  // Refused instead, even for an open one.
  EXPECT_EQ(Game::Orders::Research(writing), Game::OrderOutcome::Invalid);
  EXPECT_EQ(user.currentResearch, before);
  Click("UITechnology/Detail/Buttons/Close");
  EXPECT_EQ(window->DetailShown(), nullptr);

  // The detail's rows: a unit under its large picture, the others under their icons.
  const Game::TechnologyType& archery = Tech(TechnologyTypeEnum::Archery);
  window->ShowTechDetail(archery);
  const std::vector<Unlock> listed =
      DetailUnlocks(*Game::GameData::instance, archery, CivilizationOf(user));
  engine->Frame();  // the rows of the detail shown before are gone
  const std::vector<Engine::Object*> rows = Find("UITechnology/Detail/List/Viewport/Content").Children();
  // The loop pairs rows and unlocks by index, so the counts must agree before it starts.
  ASSERT_EQ(rows.size(), listed.size());
  bool unitSeen = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (listed[i].kind == UnlockKind::Unit) {
      unitSeen = true;
      const Game::UnitType* type = nullptr;
      // The unit's record is found by its name, in order to compare with its image field directly
      // instead of trusting DetailPicture for both sides.
      for (const auto& t : Game::GameData::instance->unitTypes)
        if (t.name == listed[i].name) type = &t;
      ASSERT_TRUE(type);
      EXPECT_EQ(DetailPicture(listed[i]), type->image);
    }
    // The picture must exist before the textures are compared, since two missing ones would be
    // equal.
    ASSERT_TRUE(Shipped(DetailPicture(listed[i]))) << DetailPicture(listed[i]);
    Engine::Object* icon = FindPath(*rows[i], "Icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetComponent<Engine::Ui::Image>()->GetSprite().texture, Shipped(DetailPicture(listed[i])));
  }
  EXPECT_TRUE(unitSeen) << "archery unlocks a unit";
  PictureAs("TechnologyDetailUnit");
  window->HideTechDetail();

  // Pottery is open: a tap on its node, then on the detail's research.
  Click("UITechnology/Tree/Scroll/Viewport/Content/Pottery");
  // A tap on a node opens the detail and does not choose the research yet; that takes the second
  // tap below.
  ASSERT_EQ(window->DetailShown(), &Tech(TechnologyTypeEnum::Pottery));
  EXPECT_EQ(TextAt("UITechnology/Detail/Name"), Utils::TranslationManager::GetTranslationOrKey("Pottery"));
  PictureAs("TechnologyDetail");
  Click("UITechnology/Detail/Buttons/Research");
  EXPECT_EQ(user.currentResearch, &Tech(TechnologyTypeEnum::Pottery));
  EXPECT_FALSE(window->IsShown());
  // The current research is light blue in the tree.
  window->Show();
  Click("UITechnology/Research/Buttons/TreeButton");
  EXPECT_EQ(colour(TechnologyTypeEnum::Pottery), Engine::Color(0.5f, 1, 1, 1));
}

// Every drawn piece of a detail row lies inside the row, clear of the others, and holds
// its text whole; "what" names the row in a failure.
void ExpectRowFits(Engine::Object& row, const std::string& what) {
  // The row's rectangle on screen is the frame for all the pieces, which are measured in the same
  // screen coordinates.
  const Engine::Ui::Rect inside = Engine::Ui::RequireRect(row).ScreenRect();
  std::vector<std::pair<std::string, Engine::Ui::Rect>> drawn;
  // The walk calls itself for the children, so it is held in a std::function that it captures by
  // reference. The path grows with each level and names the piece in a failure.
  std::function<void(Engine::Object&, const std::string&)> walk = [&](Engine::Object& o, const std::string& at) {
    // An inactive object hides everything under it, and one waiting to be destroyed is about to
    // go, so neither they nor their children are measured.
    if (!o.ActiveSelf() || o.DestroyPending()) return;
    // Only pieces without live children are collected. An image with children is a background that
    // its content is meant to lie on, and would be reported as overlapping all of it.
    bool parent = false;
    for (Engine::Object* c : o.Children())
      if (c->ActiveSelf() && !c->DestroyPending()) parent = true;
    if (!parent && (o.GetComponent<Engine::Ui::Image>() || o.GetComponent<Engine::Ui::Text>())) {
      drawn.emplace_back(at, Engine::Ui::RequireRect(o).ScreenRect());
      if (auto* text = o.GetComponent<Engine::Ui::Text>()) {
        // The preferred size of a text is compared with the local rectangle, not the one on
        // screen, so that any scaling of the screen stays out of it.
        const Engine::Ui::Rect local = Engine::Ui::RequireRect(o).GetRect();
        // A text that wraps may be wider than its box when set on one line, so its width says
        // nothing; the height check below covers it.
        if (!text->Wrap()) {
          EXPECT_LE(text->PreferredSize(0), local.width + 0.5f)
              << what << " " << at << ": \"" << text->GetText() << "\" is clipped";
        }
        EXPECT_LE(text->PreferredSize(1), local.height + 0.5f)
            << what << " " << at << ": \"" << text->GetText() << "\" runs below its box";
      }
    }
    for (Engine::Object* c : o.Children()) walk(*c, at + "/" + c->Name());
  };
  // The walk starts at the children, because the row's own background would overlap every piece.
  for (Engine::Object* c : row.Children()) walk(*c, c->Name());
  // Half a unit is allowed everywhere for rounding in the layout.
  constexpr float e = 0.5f;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const Engine::Ui::Rect& a = drawn[i].second;
    EXPECT_TRUE(a.x >= inside.x - e && a.y >= inside.y - e && a.x + a.width <= inside.x + inside.width + e &&
                a.y + a.height <= inside.y + inside.height + e)
        << what << " " << drawn[i].first << " leaves its row";
    // Each pair is compared once.
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const Engine::Ui::Rect& b = drawn[j].second;
      // Two pieces overlap when they share more than the tolerance on both axes. Spans 0 to 10 and
      // 9.5 to 20 pass, as 9.5 + 0.5 is not below 10; with the second starting at 9 they would
      // share too much.
      const bool overlap = a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
                           b.y + e < a.y + a.height;
      EXPECT_FALSE(overlap) << what << " " << drawn[i].first << " overlaps " << drawn[j].first;
    }
  }
}

TEST_F(TechnologyScreens, TheDetailReachedThroughTheTreeReadsTheRulesFiguresOfItsUnitsAndBuildings) {
  Game::Player& user = Game().User();
  const Game::GameData& rules = *Game::GameData::instance;
  window->Show();
  Click("UITechnology/Research/Buttons/TreeButton");
  ASSERT_TRUE(window->TreeShown());
  // Currency sits low in the tree: the tree is scrolled until its node is in view.
  const std::string node = "UITechnology/Tree/Scroll/Viewport/Content/Currency";
  const Engine::Ui::Rect view = Engine::Ui::RequireRect(Find("UITechnology/Tree/Scroll/Viewport")).ScreenRect();
  // Screen y runs up.
  const float start = Centre(node).y;
  // y grows upwards, so view.y is the bottom edge of the viewport, and 40 below the node's centre
  // is the node's own bottom edge. The node has to start hidden, or the scrolling would not be
  // tested.
  ASSERT_LT(start - 40, view.y) << "Currency starts out of view";
  // The wheel turns until the node's bottom edge is inside the view, 20 times at most, so a tree
  // that does not scroll ends the loop and fails on the next check instead of hanging.
  for (int i = 0; i < 20 && Centre(node).y - 40 < view.y; ++i) Wheel("UITechnology/Tree/Scroll", {0, -30});
  ASSERT_GE(Centre(node).y - 40, view.y) << "the tree scrolls down to Currency";
  Click(node);
  const Game::TechnologyType& currency = Tech(TechnologyTypeEnum::Currency);
  ASSERT_EQ(window->DetailShown(), &currency);
  engine->Frame();
  const std::string list = "UITechnology/Detail/List/Viewport/Content/";
  using Utils::TranslationManager;

  // Its unit: a caravan, bought at four gold a point of its construction cost.
  const Game::UnitType& caravan = *rules.GetUnitType(Game::UnitTypeEnum::Caravan);
  // These two facts of the rules decide which icons are expected below: a dimension icon for land
  // and none for the way of fighting.
  ASSERT_EQ(caravan.dimension, Game::UnitDimensionEnum::Land);
  ASSERT_EQ(caravan.combatType, Game::UnitCombatTypeEnum::None);
  const std::string unit = list + "Caravan/";
  EXPECT_EQ(TextAt(unit + "Name"), TranslationManager::GetTranslationOrKey(caravan.name));
  EXPECT_EQ(TextAt(unit + "Kind/Cost/Value"), std::to_string(caravan.constructionCost * 4));
  EXPECT_EQ(TextAt(unit + "Figures/Power/Value"), std::to_string(caravan.power));
  EXPECT_EQ(TextAt(unit + "Figures/Defense/Value"), std::to_string(caravan.defense));
  EXPECT_EQ(TextAt(unit + "Figures/AttackRange/Value"), std::to_string(caravan.attackRange));
  EXPECT_EQ(TextAt(unit + "Figures/Visibility/Value"), std::to_string(caravan.visibilityRange));
  // A unit's row carries the large image, while the building's row further down carries its icon.
  EXPECT_EQ(DrawnTexture(unit + "Icon"), Shipped(caravan.image));
  ASSERT_TRUE(Shipped("Icons/UI/Land"));
  EXPECT_EQ(DrawnTexture(unit + "Kind/Dimension"), Shipped("Icons/UI/Land"));
  // The icon's object stays in the row and is switched off, so it can still be found by its path.
  EXPECT_FALSE(Find(unit + "Kind/CombatType").ActiveSelf()) << "a caravan does not fight";
  EXPECT_EQ(DrawnTexture(unit + "Kind/Cost/Icon"), Shipped("Icons/UI/Gold"));
  EXPECT_EQ(DrawnTexture(unit + "Figures/Power/Icon"), Shipped("Icons/UI/Power"));

  // Its buildings: the mint needs gold, wealth needs nothing and has no category.
  const Game::BuildingType& mint = *rules.GetBuildingType(Game::BuildingTypeEnum::Mint);
  const std::string m = list + "Mint/";
  EXPECT_EQ(TextAt(m + "Name"), TranslationManager::GetTranslationOrKey(mint.name));
  EXPECT_EQ(TextAt(m + "Upkeep/Maintenance/Value"), std::to_string(mint.maintenanceCost));
  EXPECT_EQ(TextAt(m + "Yields/Gold/Value"), std::to_string(mint.gold));
  // A yield of zero is shown as "0"; its place in the row is not left out.
  EXPECT_EQ(TextAt(m + "Yields/Culture/Value"), "0");
  // The heading and the resource are translated separately and then joined, with the ";" that
  // closes the resources even when there is only one.
  EXPECT_EQ(TextAt(m + "Notes/Requirements"),
            TranslationManager::GetTranslationOrKey("Requirements:") + TranslationManager::GetTranslationOrKey("Gold") + ";");
  EXPECT_EQ(TextAt(m + "Notes/Info"), TranslationManager::GetTranslationOrKey(mint.description));
  // The description must really have text, as two empty strings would have passed the comparison
  // above.
  EXPECT_NE(TextAt(m + "Notes/Info"), "");
  EXPECT_EQ(DrawnTexture(m + "Icon"), Shipped(mint.icon));
  EXPECT_EQ(DrawnTexture(m + "Category"), Shipped("Icons/UI/Marketing"));
  EXPECT_EQ(DrawnTexture(m + "Yields/Gold/Icon"), Shipped("Icons/UI/Gold"));
  EXPECT_EQ(DrawnTexture(m + "Yields/SpyDefense/Icon"), Shipped("Icons/UI/SpyDefense"));
  const std::string w = list + "Wealth/";
  // The requirements text is absent from the row altogether, unlike the category, whose object is
  // there but inactive. FindPath is used since it gives null for a path that does not exist.
  EXPECT_EQ(FindPath(Find(list + "Wealth"), "Notes/Requirements"), nullptr) << "nothing needed: no requirements text";
  EXPECT_FALSE(Find(w + "Category").ActiveSelf());

  // Rows in order: the unit, the buildings the user's civilization gets, the improvement.
  auto rowNames = [&] {
    std::vector<std::string> names;
    // Rows of the detail shown before can still hang in the list until they are destroyed. They
    // are skipped, or the names of two details would be mixed.
    for (Engine::Object* row : Find("UITechnology/Detail/List/Viewport/Content").Children())
      if (!row->DestroyPending()) names.push_back(FindPath(*row, "Name")->GetComponent<Engine::Ui::Text>()->GetText());
    return names;
  };
  const std::vector<std::string> names = rowNames();
  std::vector<std::string> expected = {TranslationManager::GetTranslationOrKey(caravan.name)};
  // The buildings are taken from ShownBuildings for the user's civilization instead of being
  // written out, so the expected list follows the rules. What is tested here is the order: unit,
  // buildings, improvement.
  for (const Game::BuildingType* b : ShownBuildings(rules, currency, CivilizationOf(user)))
    expected.push_back(TranslationManager::GetTranslationOrKey(b->name));
  expected.push_back(TranslationManager::GetTranslationOrKey(
      rules.GetTerrainImprovementType(Game::TerrainImprovementTypeEnum::TradingPost)->name));
  EXPECT_EQ(names, expected);
  PictureAs("TechnologyDetailFigures");
  const std::string market = TranslationManager::GetTranslationOrKey("Market");
  const std::string pelourinho = TranslationManager::GetTranslationOrKey("Pelourinho");
  // The check for the missing building means something only while the user does not play the
  // civilization it belongs to.
  ASSERT_NE(CivilizationOf(user), Game::CivilizationEnum::Brazil);
  EXPECT_NE(std::ranges::find(names, market), names.end());
  EXPECT_EQ(std::ranges::find(names, pelourinho), names.end()) << "another civilization's building";
  // For the civilization whose own building replaces the market, only that one is listed.
  const Game::Civilization* civilization = user.civilization;
  // The civilization is swapped on the running player and put back afterwards. The detail has to
  // be shown again for the change to appear, as its rows are built when it opens.
  user.civilization = rules.GetCivilization(Game::CivilizationEnum::Brazil);
  ASSERT_TRUE(user.civilization);
  window->ShowTechDetail(currency);
  engine->Frame();
  const std::vector<std::string> brazilian = rowNames();
  EXPECT_EQ(std::ranges::find(brazilian, market), brazilian.end());
  EXPECT_NE(std::ranges::find(brazilian, pelourinho), brazilian.end());
  user.civilization = civilization;

  // Every technology's rows hold their figures.
  for (const Game::TechnologyType& tech : rules.technologies) {
    if (tech.type == TechnologyTypeEnum::None) continue;
    // Each detail is laid out by a frame before it is measured; the rows have no final size until
    // then.
    window->ShowTechDetail(tech);
    engine->Frame();
    for (Engine::Object* row : Find("UITechnology/Detail/List/Viewport/Content").Children())
      if (!row->DestroyPending()) ExpectRowFits(*row, std::string(Kelvarin::EnumName(tech.type)) + "/" + row->Name());
  }
}

TEST_F(TechnologyScreens, NothingIsChosenOrOpenedWhileTheTurnEnds) {
  // The flag is set by hand, which gives the state of a turn in progress without running one.
  Game().world->isEndOfTurn = true;
  window->Show();
  // Show leaves the window closed during this time, so callers cannot assume that it is open after
  // the call.
  EXPECT_FALSE(window->IsShown());
  // Pottery is otherwise open to research, so the answer Refused comes from the turn alone and not
  // from the technology.
  EXPECT_EQ(Game::Orders::Research(Tech(TechnologyTypeEnum::Pottery)), Game::OrderOutcome::Refused);
  EXPECT_NE(Game().User().currentResearch, &Tech(TechnologyTypeEnum::Pottery));
  Game().world->isEndOfTurn = false;
}

TEST_F(TechnologyScreens, TheTurnThatCompletesTheResearchAnnouncesIt) {
  Game::Player& user = Game().User();
  const Game::TechnologyType& pottery = Tech(TechnologyTypeEnum::Pottery);
  ASSERT_EQ(Game::Orders::Research(pottery), Game::OrderOutcome::Done);
  // The points are set to the full cost, so the next turn completes the research whatever the
  // cities add to it.
  user.searchPoints = pottery.cost;
  Game::HexWorld& world = *Game().world;
  world.DoEndOfTurn();
  // DoEndOfTurn only starts the turn, and the frames after it carry it on. The engine is run until
  // the flag clears, with a limit so that a turn which never ends fails the test.
  ASSERT_TRUE(engine->RunUntil([&] { return !world.isEndOfTurn; }, 20000));
  engine->Frame();
  EXPECT_TRUE(user.KnowsTechnology(TechnologyTypeEnum::Pottery));
  ASSERT_TRUE(discovered->IsShown());
  EXPECT_EQ(discovered->Shown(), &pottery);
  EXPECT_EQ(TextAt("UITechnologyDiscovered/Box/Name"), Utils::TranslationManager::GetTranslationOrKey("Pottery"));
  // Pottery unlocks the granary: one slot shown, the other five hidden.
  ASSERT_EQ(discovered->Unlocks().size(), 1u);
  EXPECT_TRUE(Find("UITechnologyDiscovered/Box/Features/Feature1").ActiveSelf());
  // The unused slot is switched off and not removed, so its object is still there to be asked.
  EXPECT_FALSE(FindPath(stack->GetObject(), "UITechnologyDiscovered/Box/Features/Feature2")->ActiveSelf());
  ASSERT_TRUE(Shipped(pottery.icon));
  EXPECT_EQ(DrawnTexture("UITechnologyDiscovered/Box/Icon"), Shipped(pottery.icon));
  Picture(*discovered);
  Click("UITechnologyDiscovered/Box/Close");
  EXPECT_FALSE(discovered->IsShown());
}

// The advisor as the screens reach it: the chains it is handed.
struct RecordedAdvisor : Game::AdvisorSlot {
  // Registering makes this object the advisor that the screens find through the slot. The
  // registration is a member, so it is held for as long as the recorder lives.
  Engine::Registration registration = Register(*this);
  std::vector<std::vector<std::string>> chains;
  void ShowAdvisorEvents(std::vector<Game::AdvisorEventType*> events) override {
    std::vector<std::string> names;
    for (Game::AdvisorEventType* e : events) {
      // The mark is set on the event itself through the pointer, so it stays after this call. The
      // recorder stands in for the advisor and has to leave the events as given.
      e->alreadyDisplayed = true;
      // Names are copied and the pointers are not kept, so the record stays valid when the test
      // adds to the list of events later.
      names.push_back(e->name);
    }
    // One entry is added per call: the number of chains counts the calls, and each entry holds its
    // lessons in order.
    chains.push_back(names);
  }
};

TEST_F(TechnologyScreens, InATutorialOpeningThePanelAndLearningATechnologyStartTheirLessonsOnce) {
  // The panel's lesson must exist in the advisor data, or an empty record would prove nothing.
  ASSERT_TRUE(Game::AdvisorData::instance && Game::AdvisorData::instance->GetEvent("TechList"));
  RecordedAdvisor advisor;
  window->Show();
  window->Hide();
  EXPECT_TRUE(advisor.chains.empty()) << "no tutorial, no lesson";
  // The first opening without a tutorial must not have used up the lesson, for it is still
  // expected now.
  Game().party->tutorial = true;
  window->Show();
  window->Hide();
  window->Show();
  ASSERT_EQ(advisor.chains.size(), 1u) << "the lesson comes once";
  // The follow-up lesson arrives in the same call as the first one, not as a second chain.
  EXPECT_EQ(advisor.chains[0], (std::vector<std::string>{"TechList", "TechList2"}));

  // Guilds teaches about spies: not in a party without them.
  Game::AdvisorEventType guilds;
  guilds.name = "Tech_Guilds";
  guilds.eventType = Game::AdvisorEventTypeEnum::TechnologyEarned;
  guilds.techType = TechnologyTypeEnum::Guilds;
  // The test adds its own event so that the result does not hang on the shipped lessons. It is
  // matched by the kind of event and the technology, which are both set above.
  Game::AdvisorData::instance->events.push_back(guilds);
  Game().party->noSpy = true;
  discovered->Show(Tech(TechnologyTypeEnum::Guilds));
  // The count stays at the one chain from the panel. The withheld lesson is not marked as given
  // either, since it comes as soon as spies are allowed.
  EXPECT_EQ(advisor.chains.size(), 1u);
  Game().party->noSpy = false;
  // Show is called directly with the technology, so no turn has to be played and the user need not
  // learn it.
  discovered->Show(Tech(TechnologyTypeEnum::Guilds));
  ASSERT_EQ(advisor.chains.size(), 2u);
  EXPECT_EQ(advisor.chains[1], std::vector<std::string>{"Tech_Guilds"});
  // Learned a second way, the technology's lesson is not given again.
  discovered->Show(Tech(TechnologyTypeEnum::Guilds));
  EXPECT_EQ(advisor.chains.size(), 2u);
}

}  // namespace
}  // namespace Kelvarin::UI
