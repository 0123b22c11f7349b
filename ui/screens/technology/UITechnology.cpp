/*
 * Fills and runs the research panel from the rules and the user's progress: a list of what can be
 * researched, a tree window and a detail window for one technology. Bind has to come first, since
 * the other methods work through the handles, row templates and listeners it sets up. Show opens
 * the screen, which refills the list, while the tree is built on its first opening and afterwards
 * just recoloured. A tap on a list row and the detail window's research button both end in Select,
 * which gives the order and closes the panel once it is done.
 */
#include "ui/screens/technology/UITechnology.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIWidgets.h"
#include "ui/common/UIKit.h"
#include "ui/screens/technology/TechDetailFigures.h"
#include "ui/screens/technology/TechTree.h"
#include "world/AdvisorScene.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/UnitTypeEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::TechnologyType;
using Kit::SetText;
using Utils::TranslationManager;

namespace {

// Null without a party as well as without a user in it, so callers need a single test before they
// read the player.
Game::Player* User() { return Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr; }

// Fills the slots "<prefix>1".. with the unlocks' icons, the slots left over hidden. An
// unlock whose icon is not shipped keeps its name on the plain slot.
void FillUnlocks(Engine::Object& parent, std::string_view prefix, const std::vector<Unlock>& unlocks, int slots) {
  for (int i = 0; i < slots; ++i) {
    // Slots are numbered from 1 and unlocks from 0: with the prefix "Feature", i = 0 puts the
    // first unlock in "Feature1". A slot missing from the layout is passed over and its unlock is
    // not moved to the next one.
    Engine::Object* slot = FindPath(parent, std::string(prefix) + std::to_string(i + 1));
    if (!slot) continue;
    const bool used = static_cast<std::size_t>(i) < unlocks.size();
    // Set both ways, so the result does not depend on how the template left the slot. Three
    // unlocks in five slots switch 1 to 3 on and 4 and 5 off.
    slot->SetActive(used);
    if (!used) continue;
    const Unlock& unlock = unlocks[static_cast<std::size_t>(i)];
    Ui::Image* image = slot->GetComponent<Ui::Image>();
    // ShowIcon's answer decides the label, which is written in both cases so that no earlier text
    // stays under an icon. A slot without an Image counts as having no icon and shows the name.
    const bool icon = image && ShowIcon(*image, unlock.icon);
    SetText(*slot, "Label", icon ? std::string() : TranslationManager::GetTranslationOrKey(unlock.name));
  }
}

// The picture at `path`; an image the rules give nothing for is left out.
void Picture(Engine::Object& row, std::string_view path, const std::string& icon) {
  Engine::Object* slot = FindPath(row, path);
  if (!slot) return;
  Ui::Image* image = slot->GetComponent<Ui::Image>();
  // The whole slot is hidden, not just its image. Nothing here switches it on again, which suits
  // rows freshly made from a template; a row filled a second time would keep the slot hidden.
  if (icon.empty() || !image) {
    slot->SetActive(false);
    return;
  }
  ShowIcon(*image, icon);
}

// A figure with the rules' icon beside it.
void Figure(Engine::Object& row, std::string_view path, const Game::GameData& rules, Game::IconTypeEnum icon,
            const std::string& value) {
  Engine::Object* cell = FindPath(row, path);
  if (!cell) return;
  // The icon goes through Picture, so a figure the rules have no icon for loses the icon but keeps
  // its value.
  Picture(*cell, "Icon", RulesIcon(rules, icon));
  SetText(*cell, "Value", value);
}

// The figures come as finished text from UnitDetail and are merely placed here. The paths have to
// match the UnitRow template, because Picture and Figure skip a path they cannot find without
// reporting it.
void FillUnitRow(Engine::Object& row, const Game::GameData& rules, const UnitDetailFigures& f) {
  Picture(row, "Icon", f.image);
  SetText(row, "Name", f.name);
  Picture(row, "Kind/Dimension", f.dimensionIcon);
  Picture(row, "Kind/CombatType", f.combatTypeIcon);
  Figure(row, "Kind/Cost", rules, Game::IconTypeEnum::Gold, f.cost);
  Figure(row, "Figures/Power", rules, Game::IconTypeEnum::Power, f.power);
  Figure(row, "Figures/Defense", rules, Game::IconTypeEnum::Defense, f.defense);
  Figure(row, "Figures/AttackRange", rules, Game::IconTypeEnum::AttackRange, f.attackRange);
  Figure(row, "Figures/Visibility", rules, Game::IconTypeEnum::Visibility, f.visibility);
}

// The names follow the order of BuildingYield, because FillBuildingRow uses one index for the
// cell, the icon and the figure: index 1 joins "Search" with the icon of yield 1 and f.yields[1].
// Leaving a name out still compiles, as the array fills up with empty names, so a new yield needs
// its cell added here at the same position.
constexpr std::array<std::string_view, kBuildingYields> kYieldCells = {
    "Gold", "Search", "Production", "Food", "Culture", "Defense", "HP", "Happy", "SpyDefense"};

// Expects a row fresh from the BuildingRow template, since the requirements line may be removed
// from it for good.
void FillBuildingRow(Engine::Object& row, const Game::GameData& rules, const BuildingDetailFigures& f) {
  Picture(row, "Icon", f.icon);
  SetText(row, "Name", f.name);
  Picture(row, "Category", f.categoryIcon);
  Figure(row, "Upkeep/Maintenance", rules, Game::IconTypeEnum::Maintenance, f.maintenance);
  for (std::size_t i = 0; i < kBuildingYields; ++i)
    Figure(row, std::string("Yields/") + std::string(kYieldCells[i]), rules, YieldIcon(static_cast<BuildingYield>(i)),
           f.yields[i]);
  if (Engine::Object* requirements = FindPath(row, "Notes/Requirements")) {
    if (f.requirements) {
      SetText(row, "Notes/Requirements", *f.requirements);
    } else {
      // A building without requirements loses the line instead of showing it blank. Clearing the
      // name and switching it off before Destroy means that it neither shows nor answers to its
      // path, even should the object last a little longer.
      requirements->SetName("");
      requirements->SetActive(false);
      requirements->Destroy();
    }
  }
  SetText(row, "Notes/Info", f.info);
}

}  // namespace

void UITechnology::Bind(Bindings& b) {
  registration0_ = TechnologyWindowSlot::Register(*this);
  list_ = b.Get<Ui::RectTransform>("Research/List/Viewport/Content");
  rowTemplate_ = b.Template("ResearchRow");
  nodeTemplate_ = b.Template("TreeNode");
  unitRowTemplate_ = b.Template("UnitRow");
  buildingRowTemplate_ = b.Template("BuildingRow");
  improvementRowTemplate_ = b.Template("ImprovementRow");
  tree_ = b.Object("Tree");
  treeContent_ = b.Get<Ui::RectTransform>("Tree/Scroll/Viewport/Content");
  detail_ = b.Object("Detail");
  detailName_ = b.Get<Ui::Text>("Detail/Name");
  detailDescription_ = b.Get<Ui::Text>("Detail/Description");
  detailList_ = b.Get<Ui::RectTransform>("Detail/List/Viewport/Content");
  detailResearch_ = b.Get<Ui::Button>("Detail/Buttons/Research");
  if (auto* btn = b.Get<Ui::Button>("Research/Buttons/TreeButton").Get())
    btn->onClick.AddListener(*this, [this] { ShowHideTechTree(); });
  if (auto* btn = b.Get<Ui::Button>("Research/Buttons/Close").Get()) btn->onClick.AddListener(*this, [this] { Hide(); });
  // The same toggle as the tree button: with the tree open it takes the closing branch of
  // ShowHideTechTree.
  if (auto* btn = b.Get<Ui::Button>("Tree/Close").Get()) btn->onClick.AddListener(*this, [this] { ShowHideTechTree(); });
  if (auto* btn = b.Get<Ui::Button>("Detail/Buttons/Close").Get())
    btn->onClick.AddListener(*this, [this] { HideTechDetail(); });
  if (Ui::Button* btn = detailResearch_.Get())
    btn->onClick.AddListener(*this, [this] {
      // The technology is read at the click, so one listener added at binding serves whichever
      // technology the window shows. After HideTechDetail the pointer is null and a click does
      // nothing.
      if (detailTech_) Select(*detailTech_);
    });
}

void UITechnology::Show() {
  if (Game::Busy()) return;
  // The slots may have no instance, hence the tests. The selected unit and the city panel are put
  // away before this panel opens.
  if (auto* selection = Game::UnitSelectionSlot::Instance()) selection->UnSelectUnit();
  if (auto* city = Game::CityPanelSlot::Instance()) city->Hide();
  UIScreen::Show(nullptr);  // rebuilds the list
  Game::StartTutorialChain("TechList");
  // Hide switches the tree off, so this matters when Show is called on a panel already open with
  // its tree: the list is rebuilt above, but the node colours need their own refresh.
  if (TreeShown()) RefreshTechEarned();
}

void UITechnology::Hide() {
  HideTechDetail();
  if (Engine::Object* t = tree_.Get()) t->SetActive(false);
  // The detail window and the tree are closed in any case; the test lets Hide be called on a panel
  // that is not shown without hiding the screen twice.
  if (UIScreen::IsShown()) UIScreen::Hide();
}

// Closes one layer a time, innermost first. With the detail window open over the tree, the first
// call closes the detail, the second the tree and the third the panel.
bool UITechnology::OnBack() {
  if (detail_ && detail_->ActiveSelf()) {
    HideTechDetail();
  } else if (TreeShown()) {
    ShowHideTechTree();
  } else {
    Hide();
  }
  return true;
}

void UITechnology::Refresh() {
  // Cleared before the guards, so that Rows() comes back empty, not stale, when there is no user
  // or no rules.
  rows_.clear();
  Ui::RectTransform* list = list_.Get();
  const Game::Player* user = User();
  const Game::GameData* rules = Game::GameData::instance.get();
  if (!list || !user || !rules) return;
  Kit::Clear(list->GetObject());
  for (const ResearchRow& r : ResearchRows(*user)) {
    const TechnologyType* tech = r.tech;
    Engine::Object* row = Kit::Make(rowTemplate_, list->GetObject(), std::string(Kelvarin::EnumName(tech->type)));
    if (!row) continue;
    // Added once the row exists, which keeps rows_ in step with the rows on screen when a row
    // could not be made.
    rows_.push_back(tech);
    if (Engine::Object* icon = FindPath(*row, "Icon"))
      if (auto* img = icon->GetComponent<Ui::Image>()) ShowIcon(*img, tech->icon);
    SetText(*row, "Name", TranslationManager::GetTranslationOrKey(tech->name));
    SetText(*row, "Time", r.time);
    Kit::SetFill(*row, "Bar/Fill", r.fill);
    if (Engine::Object* features = FindPath(*row, "Features"))
      FillUnlocks(*features, "Feature", ResearchRowUnlocks(*rules, *tech), 5);
    // The listener copies the technology's pointer, because r ends with the loop. The record
    // itself has to outlive the row.
    if (auto* btn = row->GetComponent<Ui::Button>()) btn->onClick.AddListener(*this, [this, tech] { Select(*tech); });
  }
}

void UITechnology::Select(const TechnologyType& tech) {
  // An order that is not done leaves the panel open and unchanged, so the user can choose again.
  if (Game::Orders::Research(tech) != Game::OrderOutcome::Done) return;
  Hide();
}

bool UITechnology::TreeShown() const { return tree_ && tree_->ActiveSelf(); }

void UITechnology::ShowHideTechTree() {
  Engine::Object* t = tree_.Get();
  if (!t) return;
  if (t->ActiveSelf()) {
    t->SetActive(false);
    return;
  }
  // The order counts: BuildTree fills nodes_, RefreshTechEarned colours what is in it, and the
  // tree is shown with its colours already right. A build that gave up for want of rules or a user
  // leaves treeBuilt_ false, so the next opening tries again.
  if (!treeBuilt_) BuildTree();
  RefreshTechEarned();
  t->SetActive(true);
}

void UITechnology::BuildTree() {
  Ui::RectTransform* content = treeContent_.Get();
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::Player* user = User();
  if (!content || !rules || !user) return;
  // Set after the guards, so a call that could do nothing does not count as the build. From here
  // on the nodes are kept, and building twice would add a second set to the same content.
  treeBuilt_ = true;
  const TechTreeLayout layout = LayOutTechTree(rules->technologies);
  // The content takes the size of the layout, so that scrolling reaches the last column and row.
  content->SetSizeDelta(layout.contentSize);
  for (const TechTreeNode& n : layout.nodes) {
    const TechnologyType* tech = n.tech;
    Engine::Object* node = Kit::Make(nodeTemplate_, content->GetObject(), std::string(Kelvarin::EnumName(tech->type)));
    if (!node) continue;
    // The layout gives the node's top-left corner from that of the content, y up: column 2, row 1
    // lands at (500, -100). The TreeNode template has to be anchored to suit.
    Ui::RequireRect(*node).SetAnchoredPosition(n.position);
    SetText(*node, "Name", TranslationManager::GetTranslationOrKey(tech->name));
    if (Engine::Object* icons = FindPath(*node, "Icons"))
      FillUnlocks(*icons, "Icon", TreeNodeUnlocks(*rules, *tech, CivilizationOf(*user)), 4);
    if (auto* btn = node->GetComponent<Ui::Button>())
      btn->onClick.AddListener(*this, [this, tech] { ShowTechDetail(*tech); });
    // The handle is empty for a node without an Image; RefreshTechEarned tests for that and passes
    // over it.
    nodes_.emplace_back(tech, Engine::Handle<Ui::Image>(node->GetComponent<Ui::Image>()));
  }
  // The links go under the nodes: each is put first among the content's children.
  for (const TechTreeLink& l : layout.links) {
    Engine::Object& line = GetEngine().CreateObject("Link", &content->GetObject());
    // Stretched over the whole content, so the layout's points can be used as they are. By the
    // layout's sizes, a link from column 0 to column 1 in row 0 runs from (200, -40) to (250,
    // -40), across the gap between the two nodes.
    Ui::RequireRect(line).Stretch();
    auto& drawn = line.AddComponent<UILine>();
    drawn.SetColor({0.62f, 0.72f, 0.82f, 1});
    drawn.SetPoints({l.start, l.end});
    line.SetAsFirstSibling();
  }
}

// Touches the colours and nothing else, so it is cheap enough to run at each opening of the tree.
// Before the build nodes_ is empty and the loop does nothing.
void UITechnology::RefreshTechEarned() {
  const Game::Player* user = User();
  if (!user) return;
  for (auto& [tech, image] : nodes_)
    if (Ui::Image* img = image.Get()) img->SetColor(TreeColour(ProgressOf(*user, *tech)));
}

void UITechnology::ShowTechDetail(const TechnologyType& tech) {
  Ui::RectTransform* list = detailList_.Get();
  const Game::GameData* rules = Game::GameData::instance.get();
  const Game::Player* user = User();
  // Tested before anything is changed, so a call that cannot fill the window leaves its former
  // contents and detailTech_ alone.
  if (!list || !rules || !user || !detail_) return;
  // Kept by address for the research button and DetailShown, so the record must outlive the time
  // the window is open.
  detailTech_ = &tech;
  Kit::Clear(list->GetObject());
  if (Ui::Text* t = detailName_.Get()) t->SetText(TranslationManager::GetTranslationOrKey(tech.name));
  if (Ui::Text* t = detailDescription_.Get()) t->SetText(TranslationManager::GetTranslationOrKey(tech.description));
  Engine::Object& rows = list->GetObject();
  // A unit the rules have no record for gets no row. The rows come in a fixed order: units,
  // buildings, then improvements of both kinds.
  for (Game::UnitTypeEnum u : tech.units)
    if (const Game::UnitType* type = rules->GetUnitType(u))
      if (Engine::Object* row = Kit::Make(unitRowTemplate_, rows, std::string(Kelvarin::EnumName(u))))
        FillUnitRow(*row, *rules, UnitDetail(*rules, *type));
  for (const Game::BuildingType* b : ShownBuildings(*rules, tech, CivilizationOf(*user)))
    if (Engine::Object* row = Kit::Make(buildingRowTemplate_, rows, std::string(Kelvarin::EnumName(b->type))))
      FillBuildingRow(*row, *rules, BuildingDetail(*rules, *b));
  for (const Unlock& u : DetailUnlocks(*rules, tech, CivilizationOf(*user))) {
    // DetailUnlocks lists units and buildings as well, but those already have their fuller rows
    // from the two loops above; without this test they would appear twice.
    if (u.kind != UnlockKind::Improvement && u.kind != UnlockKind::Urban) continue;
    Engine::Object* row = Kit::Make(improvementRowTemplate_, rows, u.name);
    if (!row) continue;
    SetText(*row, "Name", TranslationManager::GetTranslationOrKey(u.name));
    Picture(*row, "Icon", u.icon);
  }
  // Research is chosen here only among the technologies open to it.
  const std::vector<const TechnologyType*> open = user->GetTechnologiesToResearch();
  // The search compares addresses, so `tech` has to be the rules' own record; a copy with the same
  // type would leave the button off. The technology being researched already is ruled out too.
  if (Ui::Button* b = detailResearch_.Get())
    b->SetInteractable(std::find(open.begin(), open.end(), &tech) != open.end() && user->currentResearch != &tech);
  detail_->SetActive(true);
}

void UITechnology::HideTechDetail() {
  // Clearing the pointer also disarms the research button's listener, which tests it before
  // selecting.
  detailTech_ = nullptr;
  if (Engine::Object* d = detail_.Get()) d->SetActive(false);
}

}  // namespace Kelvarin::UI
