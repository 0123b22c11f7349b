/*
 * Drives the city panel from one shared handle, the shown city: texts and row states are worked
 * out by CityTexts from that city, and a tap goes out as a Game::Orders call whose result decides
 * whether the panel redraws. Bind must run first, since it finds the widgets, makes the marker
 * root and registers the listeners; Show then sets the city before it refreshes anything, because
 * the refresh methods read it from the handle. Production rows are made once, hidden, and reused
 * for later cities, with the current mode deciding what a tap on a row means. The markers on the
 * map are a pool under an object of their own, handed out afresh each time they are shown. Answers
 * from the input box come later, so they go through handles and check that the city still exists.
 */
#include "ui/screens/city/UICity.h"

#include <algorithm>
#include <functional>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Turn.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "render/HexMapCamera.h"
#include "ui/common/ScreenStack.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIWidgets.h"
#include "ui/screens/city/CityTexts.h"
#include "world/AdvisorScene.h"
#include "world/HexWorld.h"
#include "world/Orders.h"
#include "world/MapPanelSlots.h"
#include "world/WindowSlots.h"
#include "model/enums/CityEnums.h"
#include "model/enums/InterfaceEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Engine::Color;
using Game::City;
using Game::CityManageEnum;
using Game::UICityProductionModeEnum;
using Utils::TranslationManager;

namespace {

using Kit::Translated;

// Puts the argument in place of the first "{0}"; a text without one comes back unchanged. With
// "Sell {0}?" and "Library" the mark is found at 5 and its three characters give way, which makes
// "Sell Library?".
std::string Format0(std::string text, const std::string& arg) {
  if (std::size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
  return text;
}

// A path that yields no button is passed over, so a layout may leave a button out without stopping
// the rest of the binding.
void OnClick(Bindings& b, UIScreen& owner, std::string_view path, std::function<void()> action) {
  if (Ui::Button* button = b.Get<Ui::Button>(path).Get()) button->onClick.AddListener(owner, std::move(action));
}

using Kit::SetText;

// The order matters: Bind casts the index to CityManageEnum and RefreshFocusImages compares the
// city's focus with the same index. The names are also the object names under "Manage" in the
// layout.
constexpr const char* kFocusNames[6] = {"Expansion", "Production", "Science", "Balanced", "Custom", "Gold"};
const Color kFocusSelected{0.30f, 0.62f, 0.32f, 1}, kFocusOther{0.235f, 0.43f, 0.62f, 1};
const Color kWorked{0, 1, 0, 1}, kNotWorked{0.5f, 0.5f, 0.5f, 1}, kBuy{1, 0.92156863f, 0.015686275f, 1};

}  // namespace

// ---- rows ----

void UIProductionRow::Init(UICity& panel) {
  // The caller sets building or unit before this call, because the detail text's path, the icon
  // and the name are all chosen from them here.
  panel_ = &panel;
  Engine::Object& o = GetObject();
  txtName = Kit::At<Ui::Text>(o, "Name");
  txtTime = Kit::At<Ui::Text>(o, "Time");
  txtDetail = Kit::At<Ui::Text>(o, building ? "Upkeep" : "Stats");
  imgTimeGold = Kit::At<Ui::Image>(o, "TimeIcon");
  UIButtonUp& b = o.AddComponent<UIButtonUp>();
  b.image = Engine::Handle<Ui::Image>(o.GetComponent<Ui::Image>());
  // The row's own colour in the layout becomes the button's resting colour; without an image it
  // falls back to white.
  b.normalColor = b.image ? b.image->GetColor() : Color::White();
  // The tap goes through the panel's handle, so it does nothing once the panel is gone. The row
  // only reports itself; what the tap means is decided in RowTapped by the current mode.
  b.onClick.AddListener(*this, [this] {
    if (UICity* p = panel_.Get()) p->RowTapped(*this);
  });
  btn = &b;
  if (Ui::Button* info = Kit::At<Ui::Button>(o, "Info").Get())
    info->onClick.AddListener(*this, [this] {
      if (UICity* p = panel_.Get()) p->ShowInfo(*this);
    });
  // The shipped icon of the type; the layout's plain square stays where there is none.
  if (Ui::Image* icon = Kit::At<Ui::Image>(o, "Icon").Get())
    ShowIcon(*icon, building ? building->icon : unit ? unit->icon : std::string());
  if (building) {
    SetText(txtName, Translated(building->name));
    SetText(txtDetail, Translated("CityUpkeep") + " " + std::to_string(building->maintenanceCost));
  } else if (unit) {
    SetText(txtName, Translated(unit->name));
    // The detail reads power, defence, then steps: power 5 and defence 3 give "5 / 3 / " followed
    // by the movement text.
    SetText(txtDetail, std::to_string(unit->power) + " / " + std::to_string(unit->defense) + " / " +
                           CityTexts::MoveSteps(unit->movePoints));
  }
  // A placeholder until UpdateProduction writes the real time; InitProduction hides the row
  // straight after this, so it is not meant to be read.
  Refresh("999", true);
}

// Sets the time and whether the row can be tapped. Whether the row is shown is left to the caller.
void UIProductionRow::Refresh(const std::string& time, bool enabled) {
  SetText(txtTime, time);
  if (UIButtonUp* b = btn.Get()) b->SetInteractable(enabled);
}

// ---- the panel ----

void UICity::OnDestroy() {
  // The marker root was created without a parent, apart from the screen's objects, so it is
  // destroyed here by hand.
  if (Engine::Object* root = markersRoot_.Get()) root->Destroy();
  CityPanelSlot::ClearInstance(this);
  // Cleared only while it still points at this panel, so another panel that has registered since
  // keeps its place.
  if (current_.Get() == this) current_ = {};
}

// Registered once bound: the screen's object stays inactive until first shown.
void UICity::Bind(Bindings& b) {
  current_ = this;
  CityPanelSlot::SetInstance(*this);
  // The orders mark the city screen stale; it is redrawn once in the frame's batch.
  Game::ViewRefresh::Listen(Game::View::CityScreen, *this, [this] {
    // A hidden panel skips the redraw without losing anything, because Show fills the texts and
    // markers again itself.
    if (!IsShown() || !ShownCity()) return;
    RefreshCityInfo();
    ShowMarkers();
  });

  txtName_ = b.Get<Ui::Text>("Banner/Name");
  txtSize_ = b.Get<Ui::Text>("Banner/Size/Text");
  imgBanner_ = b.Get<Ui::Image>("Banner");
  txtFood_ = b.Get<Ui::Text>("Info/Food/Value");
  txtProduction_ = b.Get<Ui::Text>("Info/Production/Value");
  txtSearch_ = b.Get<Ui::Text>("Info/Search/Value");
  txtCulture_ = b.Get<Ui::Text>("Info/Culture/Value");
  txtGold_ = b.Get<Ui::Text>("Info/Gold/Value");
  txtHP_ = b.Get<Ui::Text>("Info/HP/Value");
  txtShield_ = b.Get<Ui::Text>("Info/Shield/Value");
  txtGrowth_ = b.Get<Ui::Text>("Info/Growth/Value");
  txtExpansion_ = b.Get<Ui::Text>("Info/Expansion/Value");
  txtConstruction_ = b.Get<Ui::Text>("Info/Construction/Name");
  txtConstructionTurns_ = b.Get<Ui::Text>("Info/Construction/Turns");
  imgMood_ = b.Get<Ui::Image>("Info/Happiness/Mood");
  txtMood_ = b.Get<Ui::Text>("Info/Happiness/Mood/Text");
  imgArrow_ = b.Get<Ui::Image>("Info/Happiness/Arrow");
  txtRoutes_ = b.Get<Ui::Text>("Trades/Routes");
  txtSpies_ = b.Get<Ui::Text>("Trades/Spies");
  txtInfoName_ = b.Get<Ui::Text>("InfoPopup/Name");
  txtInfoBody_ = b.Get<Ui::Text>("InfoPopup/Body");
  // The order must match the lines CityTexts::Costs returns, as RefreshCosts pairs text and line
  // by index.
  const char* costs[6] = {"Land", "Buildings", "Trade", "UnitsUpkeep", "BuildingsUpkeep", "Happiness"};
  for (int i = 0; i < 6; ++i) txtCosts_[i] = b.Get<Ui::Text>(std::string("Costs/") + costs[i] + "/Value");
  panelInfo_ = b.Object("Info");
  panelProduction_ = b.Object("Production");
  panelManage_ = b.Object("Manage");
  panelTrades_ = b.Object("Trades");
  panelCosts_ = b.Object("Costs");
  popup_ = b.Object("InfoPopup");
  productionList_ = b.Object("Production/List/Viewport/Content");
  unitsHeader_ = b.Object("Production/List/Viewport/Content/UnitsHeader");
  buildingsHeader_ = b.Object("Production/List/Viewport/Content/BuildingsHeader");
  markersRoot_ = &GetEngine().CreateObject("CityCellMarkers");
  buildingRow_ = b.Template("BuildingRow");
  unitRow_ = b.Template("UnitRow");
  markerTemplate_ = b.Template("CellMarker");
  for (int i = 0; i < 6; ++i) {
    // One path serves both the image, which RefreshFocusImages colours, and the button on the same
    // object, which sets the focus with that index.
    const std::string path = std::string("Manage/") + kFocusNames[i];
    manageImages_[i] = b.Get<Ui::Image>(path);
    OnClick(b, *this, path, [this, i] { SetManage(static_cast<CityManageEnum>(i)); });
  }
  OnClick(b, *this, "Banner/Close", [this] { Hide(); });
  OnClick(b, *this, "Banner/Prev", [this] { SelectPrevCity(); });
  OnClick(b, *this, "Banner/Next", [this] { SelectNextCity(); });
  OnClick(b, *this, "Banner/Rename", [this] { AskToRename(); });
  OnClick(b, *this, "Info/Construction", [this] { ShowHideProduction(); });
  OnClick(b, *this, "Buttons/Production", [this] { ShowHideProduction(); });
  OnClick(b, *this, "Buttons/Manage", [this] { ShowHideManage(); });
  OnClick(b, *this, "Buttons/Trades", [this] { ShowHideTrades(); });
  OnClick(b, *this, "Buttons/Costs", [this] { ShowHideCityCosts(); });
  OnClick(b, *this, "Buttons/BuyCells", [this] { ShowHideBuyingTerrains(); });
  OnClick(b, *this, "Buttons/Raze", [this] { AskRazeCity(); });
  OnClick(b, *this, "Production/Modes/Build", [this] { ShowBuildProduction(); });
  OnClick(b, *this, "Production/Modes/Buy", [this] { ShowBuyProduction(); });
  OnClick(b, *this, "Production/Modes/Home", [this] { ShowHomeProduction(); });
  OnClick(b, *this, "Production/Modes/Obsolete", [this] { ShowHideObsoleteUnits(); });
  OnClick(b, *this, "InfoPopup/Close", [this] { ShowPanel(popup_.Get(), false); });
  // The list scrolls with the toolkit's scroll view, which keeps a drag from tapping the
  // row under the finger.
  if (Engine::Object* list = b.Object("Production/List")) {
    CustomScrollRect& s = list->AddComponent<CustomScrollRect>();
    if (Engine::Object* viewport = FindPath(*list, "Viewport"))
      s.SetViewport(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*viewport)));
    if (Engine::Object* content = productionList_.Get())
      s.SetContent(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*content)));
    // Sideways scrolling is off, as the rows are stacked in one column.
    s.SetHorizontal(false);
    s.SetMovement(Ui::MovementType::Clamped);
    scroll_ = &s;
  }
}

City* UICity::ShownCity() const { return city_.Get(); }

// The owner is tested for null first: without that, a city with no owner would count as the user's
// whenever there is no user player either.
bool UICity::UserCity() const {
  const City* c = city_.Get();
  return c && c->player && c->player == Game::UserPlayer();
}

// Accepts null, so callers can pass a handle's content straight in even when the layout lacks that
// panel.
void UICity::ShowPanel(Engine::Object* panel, bool on) {
  if (panel) panel->SetActive(on);
}

// A missing panel counts as closed, which sends the toggles down their opening branch, where
// ShowPanel then does nothing.
bool UICity::PanelOpen(Engine::Object* panel) const { return panel && panel->ActiveSelf(); }

// Opens the panel for one of the user's own cities; for any other city, or while the game is busy,
// it returns before anything changes. The selected unit and the technology window are put away
// first. It also serves to switch cities while the panel is already open, so what belongs to the
// previous city, such as the info popup and the buy markers, is reset here.
void UICity::Show(City& city, bool center, bool openProduction) {
  if (!city.player || city.player != Game::UserPlayer() || Game::Busy()) return;
  if (Game::UnitSelectionSlot* selection = Game::UnitSelectionSlot::Instance()) selection->UnSelectUnit();
  if (Game::TechnologyWindowSlot* tech = Game::TechnologyWindowSlot::Instance()) tech->Hide();
  // Has to come before the refresh calls below, which take the city from this handle and not from
  // the parameter.
  city_ = &city;
  RefreshCityInfo();
  ShowPanel(panelCosts_.Get(), false);
  // The rows cover all building and unit types given by the rules, not one city's choice, so they
  // are made once. If the rules were not loaded both lists stay empty and the next Show tries
  // again.
  if (buildingRows_.empty() && unitRows_.empty()) InitProduction();
  UpdateProduction();
  ShowPanel(panelInfo_.Get(), true);
  ShowPanel(panelProduction_.Get(), openProduction);
  ShowPanel(popup_.Get(), false);
  // An open trades panel stays open from one city to the next, so its lines are fetched again for
  // the new city.
  if (PanelOpen(panelTrades_.Get())) RefreshTrades();
  if (center)
    if (Hex::HexMapCamera* camera = Hex::HexMapCamera::Instance()) camera->MoveToObject(city.GetObject());
  RefreshFocusImages();
  RefreshHappiness();
  // Must be off before ShowMarkers, which reads it to decide whether the cells for sale are
  // visible.
  buyVisible_ = false;
  ShowMarkers();
  UIScreen::Show();
}

// The city handle is kept, so code that runs while the panel is hidden has to test IsShown as well
// as the city.
void UICity::Hide() {
  for (auto* p : {panelInfo_.Get(), panelProduction_.Get(), panelTrades_.Get(), panelCosts_.Get(), popup_.Get()})
    ShowPanel(p, false);
  buyVisible_ = false;
  // The markers hang under their own root and not under the screen, so hiding the screen alone
  // would leave them on the map.
  HideMarkers();
  UIScreen::Hide();
}

void UICity::RefreshCityInfo() {
  const City* c = city_.Get();
  if (!c) return;
  const CityTexts::CityInfo i = CityTexts::Info(*c);
  SetText(txtName_, i.name);
  SetText(txtSize_, i.size);
  SetText(txtFood_, i.food);
  SetText(txtProduction_, i.production);
  SetText(txtSearch_, i.search);
  SetText(txtCulture_, i.culture);
  SetText(txtGold_, i.gold);
  SetText(txtHP_, i.hp);
  SetText(txtShield_, i.shield);
  SetText(txtGrowth_, i.growthTurns);
  SetText(txtExpansion_, i.expansionTurns);
  SetText(txtConstruction_, i.construction);
  SetText(txtConstructionTurns_, i.constructionTurns);
  if (Ui::Image* banner = imgBanner_.Get(); banner && c->player) {
    const Game::Color owner = c->player->color;
    // The owner's colour at 45 percent, slightly see-through: a channel of 0.8 becomes 0.36, dark
    // enough to tell from the full colour.
    banner->SetColor({owner.r * 0.45f, owner.g * 0.45f, owner.b * 0.45f, 0.95f});
  }
  RefreshHappiness();
}

// Makes a hidden row for each type in sorted order; UpdateProduction later decides which of them
// the city shows. Without rules or the list object it does nothing.
void UICity::InitProduction() {
  const Game::GameData* rules = Game::GameData::instance.get();
  Engine::Object* list = productionList_.Get();
  if (!rules || !list) return;
  // With no party the flag is false, so spies are not left out.
  const bool noSpy = Game::Global::party && Game::Global::party->noSpy;
  // A new row takes the units' header's index and pushes the header one place down, which keeps
  // the sorted order. With the header at 1, the first row lands at 1 and the header moves to 2,
  // where the second row goes next.
  for (const Game::BuildingType* b : CityTexts::SortedBuildings(*rules)) {
    Engine::Object* o = buildingRow_.Make(*list);
    if (!o) continue;
    // Before the units' header, which stays the last of the buildings.
    if (Engine::Object* header = unitsHeader_.Get()) o->SetSiblingIndex(header->SiblingIndex());
    UIProductionRow& row = o->AddComponent<UIProductionRow>();
    row.building = b;
    row.Init(*this);
    o->SetActive(false);
    buildingRows_.emplace_back(&row);
  }
  // These rows are not moved: they stay where the template puts them in the list, in the order of
  // this loop.
  for (const Game::UnitType* u : CityTexts::SortedUnits(*rules, noSpy)) {
    Engine::Object* o = unitRow_.Make(*list);
    if (!o) continue;
    UIProductionRow& row = o->AddComponent<UIProductionRow>();
    // Set before Init, which reads it to choose the texts and the icon.
    row.unit = u;
    row.Init(*this);
    o->SetActive(false);
    unitRows_.emplace_back(&row);
  }
}

// Brings the whole list back to Construction mode: rows, times, both headers and scroll position.
// Callers that run it after an order therefore also leave Buy or Home mode.
void UICity::UpdateProduction() {
  const City* c = city_.Get();
  if (!c) return;
  for (const auto& h : buildingRows_)
    if (UIProductionRow* row = h.Get()) {
      const CityTexts::RowState s = CityTexts::BuildingRow(*c, *row->building, UICityProductionModeEnum::Construction);
      // Hidden rows keep their old time; they are refreshed here before they are shown again.
      if (s.shown) row->Refresh(s.time, s.enabled);
      row->GetObject().SetActive(s.shown);
    }
  for (const auto& h : unitRows_)
    if (UIProductionRow* row = h.Get()) {
      const CityTexts::RowState s =
          CityTexts::UnitRow(*c, *row->unit, UICityProductionModeEnum::Construction, showObsoleteUnits_);
      if (s.shown) row->Refresh(s.time, s.enabled);
      // Buy mode switches this gold icon on beside the price, so it is put out again when the text
      // goes back to turns.
      if (Ui::Image* icon = row->imgTimeGold.Get()) icon->GetObject().SetActive(false);
      row->GetObject().SetActive(s.shown);
    }
  mode_ = UICityProductionModeEnum::Construction;
  ShowPanel(buildingsHeader_.Get(), true);
  ShowPanel(unitsHeader_.Get(), true);
  ListToTop();
}

// Stops the scroll as well as moving the content; a list still gliding from a flick would
// otherwise drift away from the top at once.
void UICity::ListToTop() {
  // The content is pinned to the viewport's top edge: that is its place whatever its
  // new height.
  if (Engine::Object* content = productionList_.Get()) Ui::RequireRect(*content).SetAnchoredPosition({0, 0});
  if (CustomScrollRect* s = scroll_.Get()) s->SetVelocity({0, 0});
}

void UICity::ShowBuildProduction() {
  // Already in this mode, the tap is ignored, which also keeps the player's scroll position.
  if (!UserCity() || mode_ == UICityProductionModeEnum::Construction) return;
  UpdateProduction();
}

// Turns the list into a price list for units: buildings are hidden and the text that held the
// turns now holds the price, with the gold icon beside it.
void UICity::ShowBuyProduction() {
  const City* c = city_.Get();
  if (!c || !UserCity() || mode_ == UICityProductionModeEnum::Buy) return;
  for (const auto& h : buildingRows_)
    if (UIProductionRow* row = h.Get()) row->GetObject().SetActive(false);
  for (const auto& h : unitRows_)
    if (UIProductionRow* row = h.Get(); row && row->GetObject().ActiveSelf()) {
      SetText(row->txtTime, std::to_string(CityTexts::BuyPrice(*row->unit)));
      if (Ui::Image* icon = row->imgTimeGold.Get()) icon->GetObject().SetActive(true);
    }
  // Set before RefreshBuyRows, which returns at once in any other mode.
  mode_ = UICityProductionModeEnum::Buy;
  RefreshBuyRows();
  ShowPanel(buildingsHeader_.Get(), false);
  ListToTop();
}

// Gold can change while the list is open, so the rows follow it, but only when the amount differs
// from the one last used. With 100 remembered and 130 now, the rows are refreshed once and 130 is
// remembered; the next frame does nothing.
void UICity::OnUpdate() {
  const City* c = city_.Get();
  if (!IsShown() || !c || !c->player || mode_ != UICityProductionModeEnum::Buy) return;
  if (buyRowsGold_ != c->player->gold) RefreshBuyRows();
}

// Updates only whether the visible unit rows can be tapped. Obsolete units are let through with
// true because only the enabled flag is used here; which rows are shown stays as it is.
void UICity::RefreshBuyRows() {
  const City* c = city_.Get();
  if (!c || !c->player || mode_ != UICityProductionModeEnum::Buy) return;
  buyRowsGold_ = c->player->gold;
  for (const auto& h : unitRows_)
    if (UIProductionRow* row = h.Get(); row && row->unit && row->GetObject().ActiveSelf())
      if (UIButtonUp* b = row->btn.Get())
        b->SetInteractable(CityTexts::UnitRow(*c, *row->unit, UICityProductionModeEnum::Buy, true).enabled);
}

// Shows the buildings that CityTexts reports for Home mode, where a tap on a row asks whether to
// sell the building.
void UICity::ShowHomeProduction() {
  const City* c = city_.Get();
  if (!c || !UserCity() || mode_ == UICityProductionModeEnum::Home) return;
  for (const auto& h : unitRows_)
    if (UIProductionRow* row = h.Get()) row->GetObject().SetActive(false);
  for (const auto& h : buildingRows_)
    if (UIProductionRow* row = h.Get()) {
      const CityTexts::RowState s = CityTexts::BuildingRow(*c, *row->building, UICityProductionModeEnum::Home);
      row->GetObject().SetActive(s.shown);
      if (s.shown) {
        // Neither turns nor a price apply here, so the text left by another mode is emptied.
        SetText(row->txtTime, "");
        if (UIButtonUp* b = row->btn.Get()) b->SetInteractable(s.enabled);
      }
    }
  mode_ = UICityProductionModeEnum::Home;
  ShowPanel(unitsHeader_.Get(), false);
  ListToTop();
}

// The choice is a field of the panel, so it holds for the next cities too. Since UpdateProduction
// does the redraw, the list also returns to Construction mode.
void UICity::ShowHideObsoleteUnits() {
  showObsoleteUnits_ = !showObsoleteUnits_;
  UpdateProduction();
}

// Toggles the list and closes the manage and trades panels, which do not stay open beside it.
// RowTapped calls it after a build order, when the list is open, so there it closes the list.
void UICity::ShowHideProduction() {
  ShowPanel(panelManage_.Get(), false);
  ShowPanel(panelTrades_.Get(), false);
  // A tutorial party's lessons: choosing what to build, then ending the turn.
  if (PanelOpen(panelProduction_.Get())) {
    ShowPanel(panelProduction_.Get(), false);
    ShowPanel(popup_.Get(), false);
    Game::StartTutorialChain("EndOfTurnButton1");
    return;
  }
  // Tested only after the closing branch, so an open list can be closed whoever owns the city.
  if (!UserCity()) return;
  ShowPanel(panelProduction_.Get(), true);
  Game::StartTutorialChain("FirstCityProduction1");
}

void UICity::ShowHideManage() {
  const City* c = city_.Get();
  // A floating city has no focus to choose here, so the panel does not open for it.
  if (!c || c->isFloating || !UserCity()) return;
  ShowPanel(panelProduction_.Get(), false);
  ShowPanel(panelTrades_.Get(), false);
  ShowPanel(panelManage_.Get(), !PanelOpen(panelManage_.Get()));
}

void UICity::ShowHideTrades() {
  ShowPanel(panelProduction_.Get(), false);
  ShowPanel(panelManage_.Get(), false);
  if (PanelOpen(panelTrades_.Get())) {
    ShowPanel(panelTrades_.Get(), false);
    return;
  }
  if (!UserCity()) return;
  RefreshTrades();
  ShowPanel(panelTrades_.Get(), true);
}

void UICity::RefreshTrades() {
  const City* c = city_.Get();
  if (!c) return;
  // Puts each line under the one before and shows a dash for an empty list: "A" and "B" become two
  // lines, no lines become "-".
  auto join = [](const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s.empty() ? std::string("-") : s;
  };
  SetText(txtRoutes_, join(CityTexts::TradeRouteLines(*c)));
  SetText(txtSpies_, join(CityTexts::SpyLines(*c)));
}

// Unlike production, manage and trades, this panel closes none of the others when it opens.
void UICity::ShowHideCityCosts() {
  if (PanelOpen(panelCosts_.Get())) {
    ShowPanel(panelCosts_.Get(), false);
    return;
  }
  if (!UserCity()) return;
  RefreshCosts();
  ShowPanel(panelCosts_.Get(), true);
}

void UICity::RefreshCosts() {
  const City* c = city_.Get();
  if (!c) return;
  const auto lines = CityTexts::Costs(*c);
  // Index i means the same cost here as in the name list in Bind.
  for (int i = 0; i < 6; ++i)
    if (Ui::Text* t = txtCosts_[i].Get()) {
      t->SetText(lines[static_cast<std::size_t>(i)].text);
      t->SetColor(lines[static_cast<std::size_t>(i)].colour);
    }
}

// Only the flag flips. ShowMarkers prepares the markers for sale either way and takes their
// visibility from it; a floating city gets none, so the button does nothing there.
void UICity::ShowHideBuyingTerrains() {
  const City* c = city_.Get();
  if (!c || c->isFloating || !UserCity()) return;
  buyVisible_ = !buyVisible_;
  ShowMarkers();
}

void UICity::SetManage(CityManageEnum value) {
  City* c = city_.Get();
  // Choosing the focus the city already has sends no order.
  if (!c || value == c->manage || !UserCity()) return;
  // Nothing on the panel changes unless the order went through, so the highlighted focus stays the
  // one the city really has.
  if (Game::Orders::Manage(*c, value) != Game::OrderOutcome::Done) return;
  // The markers again for the new focus, the buy markers put away.
  buyVisible_ = false;
  ShowMarkers();
  RefreshFocusImages();
  RefreshCityInfo();
}

void UICity::RefreshFocusImages() {
  const City* c = city_.Get();
  // Without a city the value is -1, which matches no button, so all six get the plain colour.
  const int selected = c ? static_cast<int>(c->manage) : -1;
  for (int i = 0; i < 6; ++i)
    if (Ui::Image* image = manageImages_[i].Get()) image->SetColor(i == selected ? kFocusSelected : kFocusOther);
}

void UICity::RefreshHappiness() {
  const City* c = city_.Get();
  if (!c) return;
  const CityTexts::Gauge g = CityTexts::HappinessGauge(c->happy);
  static constexpr const char* kMoodKeys[5] = {"CityMoodVeryUnhappy", "CityMoodUnhappy", "CityMoodNormal",
                                               "CityMoodHappy", "CityMoodVeryHappy"};
  // The mood serves as an index, so the five keys must stay in the order of its values.
  SetText(txtMood_, Translated(kMoodKeys[static_cast<int>(g.mood)]));
  // The mood icon takes the arrow's colour at half strength, so the two agree: a channel of 0.8 in
  // the arrow is 0.4 here.
  if (Ui::Image* mood = imgMood_.Get()) mood->SetColor({g.arrow.r * 0.5f, g.arrow.g * 0.5f, g.arrow.b * 0.5f, 1});
  if (Ui::Image* arrow = imgArrow_.Get()) {
    arrow->SetColor(g.arrow);
    arrow->GetObject().GetTransform().SetLocalEulerAngles({0, 0, g.degrees});
    Engine::Ui::TurnChanged(arrow->Rect());
  }
}

// ---- the markers on the map ----

void UICellMarker::Place() {
  // The marker stands on the higher of the ground and the water surface, so it does not sink in a
  // lake or sea cell. With ground at -1 and water at 0.5 it sits at 0.5 plus kLift. If the cell is
  // gone the old position stays.
  if (const Hex::HexCell* c = cell.Get()) {
    const Engine::Vec3 p = c->Position();
    GetObject().GetTransform().SetPosition({p.x, std::max(p.y, c->WaterSurfaceY()) + kLift, p.z});
  }
  GetObject().GetTransform().SetLocalScale({kScale, kScale, kScale});
}

void UICellMarker::OnUpdate() {
  // Read from wherever the camera looks.
  if (const Engine::Camera* camera = GetEngine().GetGraphics().MainCamera())
    GetObject().GetTransform().SetRotation(camera->GetTransform().Rotation());
}

// Hands out the next marker of the pool and makes one only when all are taken: with three in the
// pool and used at 3, a fourth is made and used becomes 4. The result may be null, when a pooled
// marker is gone or a new one cannot be made, so callers test it.
UICellMarker* UICity::NextMarker(std::size_t& used) {
  if (used < markers_.size()) return markers_[used++].Get();
  Engine::Object* root = markersRoot_.Get();
  if (!root) return nullptr;
  Engine::Object& holder = GetEngine().CreateObject("CellMarker", root);
  Ui::RectTransform& rect = Ui::RequireRect(holder);
  rect.SetSizeDelta({64, 64});
  Ui::Canvas& canvas = holder.AddComponent<Ui::Canvas>();
  canvas.SetRenderMode(Ui::RenderMode::WorldSpace);
  Engine::Object* face = markerTemplate_.Make(holder);
  if (!face) {
    // Without a face the holder is of no use, so it is removed and the pool and the count stay as
    // they were.
    holder.Destroy();
    return nullptr;
  }
  // The face at the middle of the marker, its yields in a row under it.
  Ui::RectTransform& faceRect = Ui::RequireRect(*face);
  faceRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  faceRect.SetAnchoredPosition({0, 0});
  UICellMarker& m = holder.AddComponent<UICellMarker>();
  m.face = face;
  // Registered once, when the marker is made. Reuse changes only the marker's cell and style, and
  // MarkerTapped reads both at the time of the tap.
  if (Ui::Button* b = face->GetComponent<Ui::Button>())
    b->onClick.AddListener(m, [this, h = Engine::Handle<UICellMarker>(&m)] {
      if (UICellMarker* marker = h.Get()) MarkerTapped(*marker);
    });
  markers_.emplace_back(&m);
  ++used;
  return &m;
}

// Fits a pooled marker to a cell. Since it may have served another cell and style before, the
// price, the image, the arrow and the icons are all set or cleared, not just those the new style
// uses.
void UICity::SetUpMarker(UICellMarker& m, Hex::HexCell& cell, UICellMarker::Style style, bool working,
                         bool visible) {
  using Style = UICellMarker::Style;
  const City* c = city_.Get();
  m.cell = &cell;
  m.style = style;
  m.isWorking = working;
  Engine::Object* face = m.face.Get();
  if (!c || !c->player || !face) return;
  // The face: a button to tap for the custom focus, a purchase or a move; nothing to tap
  // in an automatic focus.
  Ui::Image* image = face->GetComponent<Ui::Image>();
  // Stays empty for the other styles, which wipes a price left from an earlier use as a marker for
  // sale.
  std::string price;
  if (style == Style::Buy) {
    m.price = CityTexts::CellPrice(*c, cell);
    price = std::to_string(m.price);
  }
  SetText(Kit::At<Ui::Text>(*face, "Price"), price);
  if (image) {
    // In an automatic focus the face is not drawn, which leaves just the yields over the cell.
    image->SetEnabled(style != Style::AutomaticWorking);
    image->SetColor(style == Style::Buy ? kBuy : style == Style::MoveFloatingCity ? Color::White()
                    : working ? kWorked : kNotWorked);
  }
  if (Engine::Object* arrow = FindPath(*face, "Arrow")) {
    arrow->SetActive(style == Style::MoveFloatingCity);
    const Hex::HexCell* centre = c->location.Get();
    // The cell's place among the six neighbours gives the angle: 0 turns the arrow to 60 degrees,
    // 1 to 0, which is east, and 4 to -180, which is west. A cell that is not a neighbour keeps 0.
    int at = 0;
    if (centre)
      for (int i = 0; i < 6; ++i)
        if (centre->neighbors[static_cast<std::size_t>(i)] == &cell) at = i;
    // North-east first, clockwise; an arrow drawn pointing east.
    arrow->GetTransform().SetLocalEulerAngles({0, 0, 60.0f - 60.0f * static_cast<float>(at)});
  }
  // The yield icons, centred in a row under the face.
  static constexpr const char* kYieldIcons[4] = {"Icons/UI/Food", "Icons/UI/Production", "Icons/UI/Gold",
                                                 "Icons/UI/Research"};
  // Same order as the icon names above, as both are indexed by the yield's kind.
  static const Color kYieldColours[4] = {{0.55f, 0.85f, 0.3f, 1}, {0.85f, 0.55f, 0.25f, 1}, {1, 0.85f, 0.2f, 1},
                                         {0.35f, 0.65f, 1, 1}};
  const std::vector<CityTexts::YieldIcon> yields = CityTexts::YieldIcons(CityTexts::CellYields(cell, *c->player));
  Engine::Object* row = FindPath(*face, "Icons");
  for (std::size_t i = 0; row && i < yields.size(); ++i) {
    // Icons are added one at a time, so i can reach the size but not pass it. A marker that
    // already has three icons makes a new one only for its fourth yield.
    if (i == m.icons.size()) {
      Engine::Object& o = GetEngine().CreateObject("Icon", row);
      Ui::RectTransform& r = Ui::RequireRect(o);
      r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
      r.SetSizeDelta({34, 34});
      Ui::Image& icon = o.AddComponent<Ui::Image>();
      // Neither the icon nor its amount catches the pointer, so a tap there does not stop at them.
      icon.SetRaycastTarget(false);
      // The amount over the icon's light middle.
      Engine::Object& amount = GetEngine().CreateObject("Amount", &o);
      Ui::RequireRect(amount).Stretch();
      Ui::Text& t = amount.AddComponent<Ui::Text>();
      t.SetFont(Ui::Font::Default());
      t.SetFontSize(20);
      t.SetColor({0.06f, 0.08f, 0.11f, 1});
      t.SetAlignment(Ui::TextAnchor::MiddleCenter);
      t.SetWrap(false);
      t.SetRaycastTarget(false);
      m.icons.emplace_back(&icon);
    }
    Ui::Image* icon = m.icons[i].Get();
    if (!icon) continue;
    const CityTexts::YieldIcon& y = yields[i];
    const auto kind = static_cast<std::size_t>(y.kind);
    // Where no icon picture can be shown, the square's colour tells the yields apart.
    if (!ShowIcon(*icon, kYieldIcons[kind])) icon->SetColor(kYieldColours[kind]);
    // The x from YieldIcons counts in steps of 9.5 units from the middle of the row, so an x of 2
    // lands 19 units to the right.
    Ui::RequireRect(icon->GetObject()).SetAnchoredPosition({y.x * 9.5f, 0});
    // Levels from 4 up share one text: 3 shows "3", while 4 and 6 both show "4+".
    SetText(Kit::At<Ui::Text>(icon->GetObject(), "Amount"), y.level >= 4 ? "4+" : std::to_string(y.level));
    icon->GetObject().SetActive(true);
  }
  // Icons left from a cell with more yields are hidden and kept for the next use.
  for (std::size_t i = yields.size(); i < m.icons.size(); ++i)
    if (Ui::Image* icon = m.icons[i].Get()) icon->GetObject().SetActive(false);
  m.Place();
  m.GetObject().SetActive(visible);
}

// The markers are switched off, not destroyed, so ShowMarkers can hand them out again.
void UICity::HideMarkers() {
  for (const auto& h : markers_)
    if (UICellMarker* m = h.Get()) m->GetObject().SetActive(false);
}

// Lays out all the markers from the city's present state, taking them from the pool in turn; what
// remains unused is hidden at the end. Without a city, grid, owner or location nothing is taken,
// so the call hides them all.
void UICity::ShowMarkers() {
  City* c = city_.Get();
  Hex::HexGrid* grid = Hex::HexGrid::Instance();
  std::size_t used = 0;
  using Style = UICellMarker::Style;
  if (c && c->location && grid && c->player) {
    if (c->isFloating) {
      // A floating city with a jet: one marker per cell it may move to.
      for (Hex::HexCell* cell : Game::Orders::CityMoveCells(*c))
        if (UICellMarker* m = NextMarker(used)) SetUpMarker(*m, *cell, Style::MoveFloatingCity, false, true);
    } else {
      // Only the custom focus lets the player pick the worked cells; under the other ones the
      // markers just show the yields.
      const Style style = c->manage == CityManageEnum::Custom ? Style::CustomWorking : Style::AutomaticWorking;
      for (const auto& h : c->territory) {
        Hex::HexCell* cell = h.Get();
        if (!cell) continue;
        const bool working =
            std::ranges::any_of(c->workingTerritory, [&](const auto& w) { return w.Get() == cell; });
        if (UICellMarker* m = NextMarker(used)) SetUpMarker(*m, *cell, style, working, true);
      }
      // Set up even while hidden, with visibility as the last argument, so they follow the
      // territory's markers in the pool.
      for (Hex::HexCell* cell : CityTexts::BuyCandidates(*c, *grid))
        if (UICellMarker* m = NextMarker(used)) SetUpMarker(*m, *cell, Style::Buy, false, buyVisible_);
    }
  }
  // Those from used on still carry cells of an earlier call, so they must not stay visible.
  for (std::size_t i = used; i < markers_.size(); ++i)
    if (UICellMarker* m = markers_[i].Get()) m->GetObject().SetActive(false);
  // Markers nearer the bottom of the screen are drawn over those behind them.
  std::vector<UICellMarker*> order;
  for (const auto& h : markers_)
    if (UICellMarker* m = h.Get()) order.push_back(m);
  // Sorted by falling zPos: cells with zPos 5 and 2 get orders 0 and 1, so the one at 2 is drawn
  // on top. Markers in the same row keep their pool order, which avoids them swapping places
  // between calls.
  std::ranges::stable_sort(order, std::greater<>{}, [](const UICellMarker* m) {
    const Hex::HexCell* cell = m->cell.Get();
    return cell ? cell->zPos : 0;
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i]->GetObject().SetSiblingIndex(i);
    if (Ui::Canvas* canvas = order[i]->GetObject().GetComponent<Ui::Canvas>())
      canvas->SetSortingOrder(static_cast<int>(i));
  }
}

// The style given in SetUpMarker decides which order is sent. A refused order leaves the panel and
// the markers as they are.
void UICity::MarkerTapped(UICellMarker& marker) {
  City* c = city_.Get();
  Hex::HexCell* cell = marker.cell.Get();
  if (!c || !cell) return;
  switch (marker.style) {
    case UICellMarker::Style::CustomWorking:
      if (Game::Orders::WorkCell(*c, *cell) == Game::OrderOutcome::Done) {
        RefreshCityInfo();
        // The rows are worked out from the city, so they are redone along with its texts after a
        // change of worked cells.
        UpdateProduction();
        ShowMarkers();
      }
      return;
    case UICellMarker::Style::Buy:
      if (Game::Orders::BuyCell(*c, *cell) == Game::OrderOutcome::Done) {
        RefreshCityInfo();
        UpdateProduction();
        // Keeps the markers for sale on, so the player can buy another cell straight away.
        buyVisible_ = true;
        ShowMarkers();
      }
      return;
    case UICellMarker::Style::MoveFloatingCity:
      // Under way, the city has no more cells to move to until it stands again.
      if (Game::Orders::MoveCity(*c, *cell) == Game::OrderOutcome::Done) HideMarkers();
      return;
    case UICellMarker::Style::AutomaticWorking:
      return;
  }
}

// The same row means build, buy or sell depending on the list's mode, and the user must own the
// city for all three.
void UICity::RowTapped(UIProductionRow& row) {
  City* c = city_.Get();
  if (!c || !UserCity()) return;
  switch (mode_) {
    case UICityProductionModeEnum::Construction: {
      // A row with neither a building nor a unit gives Invalid and so ends like a refused order.
      const Game::OrderOutcome done = row.building ? Game::Orders::Build(*c, *row.building)
                                      : row.unit   ? Game::Orders::Build(*c, *row.unit)
                                                   : Game::OrderOutcome::Invalid;
      if (done != Game::OrderOutcome::Done) return;
      RefreshCityInfo();
      ShowHideProduction();
      return;
    }
    case UICityProductionModeEnum::Buy: {
      // Only units are for sale; a building row has nothing to do in this mode.
      if (!row.unit) return;
      if (c->hasBought) {
        ShowMessage(Translated("Buy Unit"), Translated("You can buy only 1 troop each turn"), 5);
        return;
      }
      // Short of gold, nothing happens and nothing is said.
      if (Game::Orders::Buy(*c, *row.unit) != Game::OrderOutcome::Done) return;
      RefreshCityInfo();
      // Brings the rows up to date at once and remembers the present gold, so OnUpdate has no need
      // to repeat it.
      RefreshBuyRows();
      return;
    }
    case UICityProductionModeEnum::Home: {
      if (!row.building) return;
      const Game::BuildingType* building = row.building;
      // The answer arrives after this method has returned, so row, city and panel are held by
      // handle and looked up again then.
      Engine::Handle<UIProductionRow> h(&row);
      Engine::Handle<City> ch(c);
      if (UIInputBox* box = InputBox())
        box->Show("", Format0(Translated("AskDestroyBuilding"), Translated(building->name)), false, "",
                  [self = Engine::Handle<UICity>(this), h, ch, building](InputBoxResponseEnum r, const std::string&) {
                    City* city = ch.Get();
                    if (r != InputBoxResponseEnum::Ok || !city) return;
                    if (Game::Orders::Sell(*city, *building) != Game::OrderOutcome::Done) return;
                    // The panel may show another city by the time of the answer; its texts are
                    // then left alone.
                    if (UICity* panel = self.Get(); panel && panel->city_.Get() == city) panel->RefreshCityInfo();
                    if (UIProductionRow* rr = h.Get()) rr->GetObject().SetActive(false);
                  });
      return;
    }
  }
}

// Fills the one popup shared by all rows. A building's text joins its description and its figures
// with an empty line between; a unit's comes whole from UnitInfoText.
void UICity::ShowInfo(const UIProductionRow& row) {
  std::string name, body;
  if (const Game::BuildingType* b = row.building) {
    name = Translated(b->name);
    body = Translated(b->description) + "\n\n" + CityTexts::BuildingInfoText(*b);
  } else if (const Game::UnitType* u = row.unit) {
    name = Translated(u->name);
    body = CityTexts::UnitInfoText(*u);
  }
  SetText(txtInfoName_, name);
  SetText(txtInfoBody_, body);
  ShowPanel(popup_.Get(), true);
}

// Steps through the cities of the shown city's owner, forward for a positive direction and back
// otherwise, and opens the one found with the camera on it and the production list closed.
void UICity::SelectCity(int direction) {
  City* c = city_.Get();
  if (!c || !c->player) return;
  const auto& list = c->player->cities;
  const auto it = std::ranges::find_if(list, [&](const auto& h) { return h.Get() == c; });
  if (it == list.end()) return;
  const Game::Player* user = Game::UserPlayer();
  // A city counts when its cell is visible to the user. An empty handle, a city without a cell or
  // an index beyond the visibility list counts as unseen, which also keeps the lookup in range.
  auto sees = [&](int i) {
    const City* other = list[static_cast<std::size_t>(i)].Get();
    const Hex::HexCell* cell = other ? other->location.Get() : nullptr;
    if (!cell || !user) return false;
    const auto index = static_cast<std::size_t>(cell->index);
    return index < user->visibility.size() && user->visibility[index];
  };
  const int at = static_cast<int>(it - list.begin()), count = static_cast<int>(list.size());
  const int i = direction > 0 ? CityTexts::NextCity(at, count, sees) : CityTexts::PrevCity(at, count, sees);
  // A negative index means no other city was found, and the panel stays on the present one.
  if (i >= 0)
    if (City* found = list[static_cast<std::size_t>(i)].Get()) Show(*found, true, false);
}

void UICity::AskToRename() {
  City* c = city_.Get();
  if (!c || !UserCity()) return;
  Engine::Handle<City> ch(c);
  if (UIInputBox* box = InputBox())
    box->Show("", Translated("Enter city's name:"), true, c->cityName, [self = Engine::Handle<UICity>(this), ch](InputBoxResponseEnum r, const std::string& typed) {
      City* city = ch.Get();
      if (r != InputBoxResponseEnum::Ok || !city) return;
      // The typed text is cleaned before the order; if nothing is left of it, the old name stays.
      const std::string name = CityTexts::CleanName(typed);
      if (name.empty()) return;
      if (Game::Orders::Rename(*city, name) != Game::OrderOutcome::Done) return;
      // Only the name's text is rewritten, and only if the panel still shows the renamed city.
      if (UICity* panel = self.Get(); panel && panel->city_.Get() == city) SetText(panel->txtName_, name);
    });
}

void UICity::AskRazeCity() {
  City* c = city_.Get();
  if (!c || !UserCity()) return;
  // Refused before the question is asked, with a message instead.
  if (c->isFloating) {
    ShowMessage("", Translated("You cannot raze a floating city."), 3);
    return;
  }
  Engine::Handle<City> ch(c);
  if (UIInputBox* box = InputBox())
    box->Show("", Format0(Translated("AskRazeCity"), c->cityName), false, "", [self = Engine::Handle<UICity>(this), ch](InputBoxResponseEnum r, const std::string&) {
      City* city = ch.Get();
      if (r != InputBoxResponseEnum::Ok || !city) return;
      if (Game::Orders::Raze(*city) != Game::OrderOutcome::Done) return;
      if (UICity* panel = self.Get()) panel->Hide();
    });
}

// Prefers the shared box and otherwise opens one on the screen stack, which is kept for later
// calls. With neither the result is null, so callers test it and ask nothing.
UIInputBox* UICity::InputBox() {
  if (UIInputBox* shared = UIInputBox::Instance()) return shared;
  if (!inputBox_)
    if (ScreenStack* s = ScreenStack::Current()) inputBox_ = s->Open<UIInputBox>("InputBox");
  return inputBox_.Get();
}

// Found the same way as the input box: the shared one first, then one opened once and kept.
UIMessageBox* UICity::MessageBox() {
  if (UIMessageBox* shared = UIMessageBox::Instance()) return shared;
  if (!messageBox_)
    if (ScreenStack* s = ScreenStack::Current()) messageBox_ = s->Open<UIMessageBox>("MessageBox");
  return messageBox_.Get();
}

// Without a message box the text is dropped and the caller carries on.
void UICity::ShowMessage(const std::string& title, const std::string& text, float seconds) {
  if (UIMessageBox* box = MessageBox()) box->Show(title, text, seconds, true, nullptr, false);
}

}  // namespace Kelvarin::UI
