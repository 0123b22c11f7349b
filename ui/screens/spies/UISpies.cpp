/*
 * Builds the spies panel and carries a choice made in it to the orders. Bind must come first, as
 * it fetches the containers and templates the other methods fill. Show leads to Reset, which makes
 * one UISpyInList per spy; the row then redraws itself and passes its selector's choice to
 * ChangeAction. A move order goes from the row to ChangeDestination, SelectPlayer and MoveToCity,
 * with spySelected_ remembering the row that asked until the destination window closes.
 */
#include "ui/screens/spies/UISpies.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/cities/City.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/ViewRefresh.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/screens/spies/SpyRows.h"
#include "world/Orders.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Game::SpyActionEnum;
using Kit::SetText;

namespace {

Game::Player* User() { return Game::Global::party ? Game::Global::party->userPlayer.get() : nullptr; }

// Where a picture is not shipped its image stays a plain badge: the layout's slate for a
// city, the owner's colour for a civilization.
constexpr Engine::Color kCityPlain{0.23f, 0.3f, 0.39f, 1};

Engine::Color PlainOf(const Game::Player* player) {
  // Alpha is forced to 1, so the badge is opaque whatever the player's colour holds; without a
  // player the city slate is used.
  return player ? Engine::Color{player->color.r, player->color.g, player->color.b, 1} : kCityPlain;
}

void ShowAt(Engine::Object& root, std::string_view path, const std::string& icon, Engine::Color plain) {
  if (Engine::Object* o = FindPath(root, path))
    if (auto* img = o->GetComponent<Ui::Image>()) ShowIconOrPlain(*img, icon, plain);
}

}  // namespace

void UISpyInList::Refresh() {
  // The row holds its spy weakly, so a spy that is gone leaves the row as last drawn until the
  // panel rebuilds its list.
  const std::shared_ptr<Game::Spy> s = spy.lock();
  if (!s) return;
  const SpyRowText r = SpyRowOf(*s);
  Engine::Object& row = GetObject();
  SetText(row, "Level", r.level);
  SetText(row, "Name", r.name);
  SetText(row, "Action", r.action);
  SetText(row, "Turns", r.turns);
  SetText(row, "City", r.city);
  const Game::City* city = s->city.Get();
  ShowAt(row, "CityIcon", r.cityIcon, kCityPlain);
  ShowAt(row, "CityOwner", r.ownerIcon, PlainOf(city ? city->player : nullptr));
  Kit::SetFill(row, "Xp/Fill", r.xp);
  if (Engine::Object* order = FindPath(row, "Order"))
    if (auto* dropdown = order->GetComponent<Ui::Dropdown>()) {
      // Showing the current order is no choice of one.
      dropdown->SetValueWithoutNotify(Kelvarin::ToInt(s->currentAction));
      dropdown->SetInteractable(r.canOrder);
    }
}

void UISpyInList::ChangeAction(int value) {
  const std::shared_ptr<Game::Spy> s = spy.lock();
  // DefendCity is the highest value accepted; the bounds are checked before the cast, so a number
  // outside them never becomes an order.
  if (!s || value < 0 || value > Kelvarin::ToInt(SpyActionEnum::DefendCity)) return;
  const auto order = static_cast<SpyActionEnum>(value);
  // A move still lacks its city, so here it is only tested, and the order itself is given in
  // MoveToCity once a city is tapped. A move that fails the test falls through to SpyOrder below
  // without a city.
  if (order == SpyActionEnum::MoveToCity && Game::Orders::SpyOrderAccepted(*s, order)) {
    if (UISpies* p = panel.Get()) p->ChangeDestination(*this);
    return;
  }
  // A refused order puts the selector back on the spy's own.
  if (Game::Orders::SpyOrder(*s, order, nullptr) != Game::OrderOutcome::Done) Refresh();
}

void UISpies::Bind(Bindings& b) {
  registration0_ = SpiesListSlot::Register(*this);
  // Shown, the rows follow the user's spies as they come and go (the device changing
  // hands too); each row redraws itself for its own spy.
  Game::ViewRefresh::Listen(Game::View::SpyList, *this, [this] {
    // A rebuild throws away each row, so it happens only when the list itself differs. While
    // hidden the panel does nothing, since Show rebuilds the rows anyway.
    if (UIScreen::IsShown() && RowsStale()) Refresh();
  });
  list_ = b.Get<Ui::RectTransform>("Panel/List/Viewport/Content");
  players_ = b.Get<Ui::RectTransform>("Destination/Players");
  cities_ = b.Get<Ui::RectTransform>("Destination/Cities/Viewport/Content");
  destination_ = b.Object("Destination");
  spyRow_ = b.Template("SpyRow");
  playerIcon_ = b.Template("PlayerIcon");
  cityRow_ = b.Template("CityRow");
  if (auto* btn = b.Get<Ui::Button>("Panel/Close").Get()) btn->onClick.AddListener(*this, [this] { Hide(); });
  if (auto* btn = b.Get<Ui::Button>("Destination/Close").Get())
    btn->onClick.AddListener(*this, [this] { HideDestinationWindow(); });
}

void UISpies::Show() {
  if (Game::Busy()) return;
  spySelected_ = {};
  UIScreen::Show(nullptr);  // rebuilds the rows
}

void UISpies::Hide() {
  // The window is closed directly rather than through HideDestinationWindow, which would also
  // redraw the selected row.
  if (Engine::Object* d = destination_.Get()) d->SetActive(false);
  spySelected_ = {};
  if (UIScreen::IsShown()) UIScreen::Hide();
}

bool UISpies::OnBack() {
  // Back peels off one layer at a time: the destination window first, the panel only when that
  // window is already closed.
  if (DestinationShown())
    HideDestinationWindow();
  else
    Hide();
  return true;
}

void UISpies::Refresh() {
  if (Game::Player* user = User()) Reset(*user);
}

bool UISpies::RowsStale() const {
  const Game::Player* user = User();
  const Ui::RectTransform* list = list_.Get();
  if (!user || !list) return false;
  std::vector<const Game::Spy*> shown;
  // A row whose spy is gone adds a null here, while nulls are skipped in the user's list below, so
  // such a row makes the two lists differ and forces a rebuild.
  for (Engine::Object* row : list->GetObject().Children())
    if (const auto* r = row->GetComponent<UISpyInList>(); r && row->ActiveSelf()) shown.push_back(r->spy.lock().get());
  std::vector<const Game::Spy*> spies;
  for (const auto& s : user->spies)
    if (s) spies.push_back(s.get());
  // Compared entry by entry, so order counts: rows for A, B against spies B, A are stale.
  return shown != spies;
}

void UISpies::Reset(Game::Player& player) {
  Ui::RectTransform* list = list_.Get();
  if (!list) return;
  Kit::Clear(list->GetObject());
  for (const std::shared_ptr<Game::Spy>& s : player.spies) {
    if (!s) continue;
    Engine::Object* row = Kit::Make(spyRow_, list->GetObject(), "Spy" + std::to_string(s->id));
    if (!row) continue;
    auto& r = row->AddComponent<UISpyInList>();
    // The spy must be set before Refresh, which draws nothing without one.
    r.spy = s;
    r.panel = this;
    r.Refresh();
    // Keyed by the spy, so this redraws one row, while the panel's own listener on the same view
    // watches for a changed list.
    Game::ViewRefresh::Listen(Game::View::SpyList, s.get(), r, [&r] { r.Refresh(); });
    if (Engine::Object* order = FindPath(*row, "Order"))
      if (auto* dropdown = order->GetComponent<Ui::Dropdown>())
        dropdown->onValueChanged.AddListener(r, [&r](int v) { r.ChangeAction(v); });
  }
}

bool UISpies::DestinationShown() const { return destination_ && destination_->ActiveSelf(); }

void UISpies::ChangeDestination(UISpyInList& row) {
  Ui::RectTransform* players = players_.Get();
  Game::Player* user = User();
  const Game::Party* party = Game::Global::party.get();
  if (!players || !user || !party || !destination_) return;
  // Set before SelectPlayer runs below, because that method finds the spy through the selected
  // row.
  spySelected_ = &row;
  Kit::Clear(players->GetObject());
  const std::vector<Game::Player*> shown = DestinationPlayers(*party, *user);
  for (Game::Player* p : shown) {
    Engine::Object* icon = Kit::Make(playerIcon_, players->GetObject(), "Player" + std::to_string(p->id));
    if (!icon) continue;
    SetText(*icon, "Label", p->name);
    ShowAt(*icon, "Icon", CivilizationIcon(*p), PlainOf(p));
    if (auto* btn = icon->GetComponent<Ui::Button>()) btn->onClick.AddListener(*this, [this, p] { SelectPlayer(*p); });
  }
  destination_->SetActive(true);
  if (!shown.empty()) SelectPlayer(*shown.front());
}

void UISpies::SelectPlayer(Game::Player& player) {
  Ui::RectTransform* cities = cities_.Get();
  UISpyInList* row = spySelected_.Get();
  const Game::Player* user = User();
  // The row and its spy are looked up afresh on each tap, as either may have gone while the window
  // stood open; then the cities are left as they are.
  const std::shared_ptr<Game::Spy> spy = row ? row->spy.lock() : nullptr;
  if (!cities || !spy || !user) return;
  Kit::Clear(cities->GetObject());
  for (const DestinationCity& d : DestinationCities(*spy, player, *user)) {
    Engine::Object* r = Kit::Make(cityRow_, cities->GetObject(), "City" + std::to_string(d.city->id));
    if (!r) continue;
    SetText(*r, "Size", d.size);
    SetText(*r, "Name", d.name);
    SetText(*r, "Time", d.time);
    ShowAt(*r, "Icon", d.icon, kCityPlain);
    // The button keeps a handle instead of the raw pointer, and the tap does nothing when the
    // handle no longer yields a city.
    Engine::Handle<Game::City> target(d.city);
    if (auto* btn = r->GetComponent<Ui::Button>())
      btn->onClick.AddListener(*this, [this, target] {
        if (Game::City* c = target.Get()) MoveToCity(*c);
      });
  }
}

// The outcome of the order is not consulted: the window closes either way, and the redraw on
// closing shows whatever action the spy really has.
void UISpies::MoveToCity(Game::City& city) {
  if (UISpyInList* row = spySelected_.Get())
    if (const std::shared_ptr<Game::Spy> spy = row->spy.lock())
      Game::Orders::SpyOrder(*spy, SpyActionEnum::MoveToCity, &city);
  HideDestinationWindow();
}

void UISpies::HideDestinationWindow() {
  if (Engine::Object* d = destination_.Get()) d->SetActive(false);
  // After a cancelled move the selector still reads MoveToCity; the redraw puts it back on the
  // spy's current action. It has to come before the selection is cleared, or the row could no
  // longer be found.
  if (UISpyInList* row = spySelected_.Get()) row->Refresh();
  spySelected_ = {};
}

}  // namespace Kelvarin::UI
