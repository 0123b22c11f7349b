/*
 * Fills a scrolling list with one row for each of the user's cities, sorts it by a clicked header,
 * and opens a city when its row is clicked. The screen's binding must find the content object and
 * the row template before any row is made. From then on a city list notice reaches two listeners:
 * the row redraws its own texts, while the screen, if shown, matches its rows to the user's
 * cities. The row handles keep the order of adding, and sorting moves only the row objects on
 * screen.
 */
#include "ui/screens/city/UICities.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/party/Player.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "ui/common/UIKit.h"
#include "ui/common/UIWidgets.h"
#include "ui/screens/city/CityTexts.h"
#include "ui/screens/city/UICity.h"
#include "world/Orders.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::City;

namespace {

using Kit::SetText;

// Sort key for the construction column: "7" gives 7, while "~" gives the largest int, so cities
// without a turn count come last. The test must precede stoi, which throws on text that is not a
// number.
int TurnsKey(const City& c) {
  const std::string t = CityTexts::ConstructionTurns(c);
  return t == "~" ? INT32_MAX : std::stoi(t);
}

}  // namespace

CityRowTexts RowTexts(const City& c) {
  CityRowTexts t;
  t.size = std::to_string(c.size);
  t.name = c.cityName;
  t.hp = std::to_string(c.currentHP) + " / " + std::to_string(c.maxHP);
  t.defense = std::to_string(c.defense);
  // With true, every negative time shows as "~", not just -1.
  t.growth = CityTexts::Turns(c.GetRequiredTimeToGrowth(), true);
  t.expand = CityTexts::Turns(c.GetRequiredTimeToExpand(), true);
  t.turns = CityTexts::ConstructionTurns(c);
  t.construction = CityTexts::ConstructionName(c);
  return t;
}

// Works on its own copy of the list and drops null pointers first, because the comparisons
// dereference both sides. The sorts are stable: sizes 3, 5, 3 give 5, then the two 3s in the order
// they came. Founded keeps the incoming order.
std::vector<City*> SortedCities(std::vector<City*> cities, CitySort by) {
  std::erase(cities, nullptr);
  switch (by) {
    case CitySort::Founded:
      break;
    case CitySort::Size:
      std::ranges::stable_sort(cities, [](const City* a, const City* b) { return a->size > b->size; });
      break;
    case CitySort::Name:
      std::ranges::stable_sort(cities, [](const City* a, const City* b) { return a->cityName < b->cityName; });
      break;
    case CitySort::Construction:
      std::ranges::stable_sort(cities, [](const City* a, const City* b) { return TurnsKey(*a) < TurnsKey(*b); });
      break;
  }
  return cities;
}

// Ties a freshly made row to its city and list, then draws it once at the end, when the text
// handles are set.
void UICityInList::Init(City& c, UICities& list) {
  list_ = &list;
  city = &c;
  Engine::Object& o = GetObject();
  txtSize = Kit::At<Ui::Text>(o, "Size");
  txtName = Kit::At<Ui::Text>(o, "Name");
  txtHP = Kit::At<Ui::Text>(o, "HP");
  txtDefense = Kit::At<Ui::Text>(o, "Defense");
  txtGrowth = Kit::At<Ui::Text>(o, "Growth");
  txtExpand = Kit::At<Ui::Text>(o, "Expand");
  txtTurns = Kit::At<Ui::Text>(o, "Turns");
  txtConstruction = Kit::At<Ui::Text>(o, "Construction");
  UIButtonUp& b = o.AddComponent<UIButtonUp>();
  b.image = Engine::Handle<Ui::Image>(o.GetComponent<Ui::Image>());
  if (b.image) b.normalColor = b.image->GetColor();
  b.onClick.AddListener(*this, [this] { MoveTo(); });
  // Keyed by the city, so a notice for this city redraws this row alone.
  Game::ViewRefresh::Listen(Game::View::CityList, &c, *this, [this] { Refresh(); });
  Refresh();
}

// Once the city is gone this does nothing, and the old texts stay until the row is removed.
void UICityInList::Refresh() {
  const City* c = city.Get();
  if (!c) return;
  const CityRowTexts t = RowTexts(*c);
  SetText(txtSize, t.size);
  SetText(txtName, t.name);
  SetText(txtHP, t.hp);
  SetText(txtDefense, t.defense);
  SetText(txtGrowth, t.growth);
  SetText(txtExpand, t.expand);
  SetText(txtTurns, t.turns);
  SetText(txtConstruction, t.construction);
}

void UICityInList::MoveTo() {
  City* c = city.Get();
  if (!c) return;
  // From the list the camera glides to the city, the production list stays closed.
  if (UICity* panel = UICity::Current())
    panel->Show(*c, true, false);
  else if (Game::CityPanelSlot* hooks = Game::CityPanelSlot::Instance())
    hooks->Show(*c);
  if (UICities* list = list_.Get()) list->Hide();
}

// current_ is emptied only if it still points here, so a screen bound later keeps its place.
void UICities::OnDestroy() {
  CitiesListSlot::ClearInstance(this);
  CityListRowsSlot::ClearInstance(this);
  if (current_.Get() == this) current_ = {};
}

// Registered once bound: the screen's object stays inactive until first shown.
void UICities::Bind(Bindings& b) {
  current_ = this;
  CitiesListSlot::SetInstance(*this);
  CityListRowsSlot::SetInstance(*this);
  // Each row redraws itself for its city; the list only follows which cities are the user's.
  Game::ViewRefresh::Listen(Game::View::CityList, *this, [this] {
    // A hidden list skips the work; Show reconciles before it opens.
    if (IsShown()) Reconcile();
  });

  content_ = b.Object("Box/List/Viewport/Content");
  rowTemplate_ = b.Template("CityRow");
  auto click = [&](std::string_view path, std::function<void()> action) {
    if (Ui::Button* button = b.Get<Ui::Button>(path).Get()) button->onClick.AddListener(*this, std::move(action));
  };
  click("Box/Close", [this] { Hide(); });
  click("Box/Header/Size", [this] { SortBy(CitySort::Size); });
  click("Box/Header/Name", [this] { SortBy(CitySort::Name); });
  click("Box/Header/Construction", [this] { SortBy(CitySort::Construction); });
  if (Engine::Object* list = b.Object("Box/List")) {
    CustomScrollRect& s = list->AddComponent<CustomScrollRect>();
    if (Engine::Object* viewport = FindPath(*list, "Viewport"))
      s.SetViewport(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*viewport)));
    if (Engine::Object* content = content_.Get())
      s.SetContent(Engine::Handle<Ui::RectTransform>(&Ui::RequireRect(*content)));
    s.SetHorizontal(false);
    s.SetMovement(Ui::MovementType::Clamped);
  }  // The cities the user already holds, in his order; from here on the world adds and
  // removes rows as cities are founded, taken and lost.
  Reconcile();
}

void UICities::Show() {
  // Busy (the end of a turn, a fight playing): the list does not open.
  if (Game::Busy()) return;
  // Reconciling first means that the refresh below runs on the rows that remain and on any new
  // ones.
  Reconcile();
  for (const auto& h : rows_)
    if (UICityInList* row = h.Get()) row->Refresh();
  UIScreen::Show();
}

UICityInList* UICities::RowOf(const City& city) const {
  for (const auto& h : rows_)
    if (UICityInList* row = h.Get(); row && row->city.Get() == &city) return row;
  return nullptr;
}

// A city that already has a row is left alone, so repeated calls do no harm. Without a content
// object or a template copy, no row is added.
void UICities::AddCity(City& city) {
  if (RowOf(city)) return;
  Engine::Object* content = content_.Get();
  Engine::Object* o = content ? rowTemplate_.Make(*content) : nullptr;
  if (!o) return;
  UICityInList& row = o->AddComponent<UICityInList>();
  row.Init(city, *this);
  rows_.emplace_back(&row);
}

void UICities::RemoveCity(City& city) {
  auto it = std::ranges::find_if(rows_, [&](const auto& h) { return h && h->city.Get() == &city; });
  if (it == rows_.end()) return;
  if (UICityInList* row = it->Get()) {
    row->GetObject().SetActive(false);
    row->GetObject().SetName("");
    row->GetObject().Destroy();
  }
  rows_.erase(it);
}

// Rebuilds all rows in the order of the given player's cities, which drops any earlier sorting.
void UICities::Reset(Game::Player& player) {
  for (const auto& h : rows_)
    if (UICityInList* row = h.Get()) {
      row->GetObject().SetActive(false);
      row->GetObject().Destroy();
    }
  rows_.clear();
  for (const auto& h : player.cities)
    if (City* c = h.Get()) AddCity(*c);
}

// Safe to repeat: rows that still fit keep their object and place. With no user, it stops after
// the removals.
void UICities::Reconcile() {
  const Game::Player* user = Game::UserPlayer();
  // Rows of cities destroyed or lost go; the user's cities without a row come last.
  std::vector<City*> gone;
  for (const auto& h : rows_) {
    UICityInList* row = h.Get();
    City* c = row ? row->city.Get() : nullptr;
    if (!c || c->isDestroyed || c->player != user) {
      // RemoveCity finds a row by its city, so a row whose city no longer exists is destroyed here
      // and its handle erased below. The others are only collected, because RemoveCity erases from
      // rows_ and would break this loop.
      if (c) gone.push_back(c);
      else if (row) row->GetObject().Destroy();
    }
  }
  std::erase_if(rows_, [](const auto& h) { return !h || !h->city; });
  for (City* c : gone) RemoveCity(*c);
  if (!user) return;
  for (const auto& h : user->cities)
    if (City* c = h.Get(); c && !c->isDestroyed && !RowOf(*c)) AddCity(*c);
}

// Starts from rows_, not from what is on screen, so ties fall back to the order of adding and not
// to the previous sort. Rows A, B, C with sizes 2, 5, 2 get the places B 0, A 1, C 2.
void UICities::SortBy(CitySort by) {
  std::vector<City*> cities;
  for (const auto& h : rows_)
    if (UICityInList* row = h.Get()) {
      row->Refresh();
      cities.push_back(row->city.Get());
    }
  const std::vector<City*> order = SortedCities(cities, by);
  for (std::size_t i = 0; i < order.size(); ++i)
    if (UICityInList* row = RowOf(*order[i]))
      row->GetObject().SetSiblingIndex(i);
}

}  // namespace Kelvarin::UI
