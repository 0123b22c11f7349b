/*
 * Runs the trade window and the route editor inside it. Show with a carrier lists partner cities
 * and running routes; a tap on a partner opens the editor through NewTrade, and SendOffer reads
 * its sliders and toggles back through Gift. Show with a route opens the same editor on a finished
 * offer, to be accepted or rejected. tradeRoute_ tells the two uses apart: it is set while an
 * offer waits for its answer, and closing the window then counts as a refusal. Throughout, left_
 * and `origin` true mean the city the route starts from, right_ and false its partner.
 */
#include "ui/screens/trade/UITrade.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "model/cities/City.h"
#include "model/cities/TradeRoute.h"
#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/GameData.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/Unit.h"
#include "model/units/UnitLinks.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/screens/players/PlayerFigures.h"
#include "world/Orders.h"
#include "model/enums/DiplomacyEnums.h"
#include "model/enums/NotificationEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::UI {

using Game::IconTypeEnum;
using Game::ResourceTypeEnum;
using Utils::TranslationManager;

namespace {

std::string YieldName(IconTypeEnum y) {
  switch (y) {
    case IconTypeEnum::Food: return TranslationManager::GetTranslationOrKey("Food");
    case IconTypeEnum::Production: return TranslationManager::GetTranslationOrKey("Production");
    case IconTypeEnum::Gold: return TranslationManager::GetTranslationOrKey("Gold");
    default: return {};
  }
}

// Searches the rules' resource records for the type; the name is empty without rules or without
// such a record.
std::string ResourceName(ResourceTypeEnum r) {
  const Game::GameData* rules = Game::GameData::instance.get();
  if (rules)
    for (const Game::ResourceType& t : rules->resourceTypes)
      if (t.type == r) return TranslationManager::GetTranslationOrKey(t.name);
  return {};
}

// "Food 2, Gold 4, Iron" for what one side sends.
std::string GiftText(const Game::TradeCity& side) {
  std::string out;
  // Puts the comma before a part, not after it, so the text needs no trimming at the end.
  const auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
  if (side.food > 0) add(YieldName(IconTypeEnum::Food) + " " + std::to_string(side.food));
  if (side.production > 0) add(YieldName(IconTypeEnum::Production) + " " + std::to_string(side.production));
  if (side.gold > 0) add(YieldName(IconTypeEnum::Gold) + " " + std::to_string(side.gold));
  for (ResourceTypeEnum r : side.resources) add(ResourceName(r));
  // A dash stands for a side that gives nothing, so that "own / other" in a route's label stays
  // readable.
  return out.empty() ? "-" : out;
}

// Grey stands for a city without an owner. Alpha is set to 1 whatever the player's colour holds.
Engine::Color ColourOf(const Game::Player* p) {
  return p ? Engine::Color{p->color.r, p->color.g, p->color.b, 1} : Engine::Color{0.5f, 0.5f, 0.5f, 1};
}

}  // namespace

// Looks the path up anew at each call and may give null, which callers test.
Engine::Object* UITrade::Child(std::string_view path) const { return FindPath(GetObject(), path); }

void UITrade::Bind(Bindings& b) {
  // The slot is served from the build on, hidden or not, for as long as the window lives.
  NewTradeRouteSlot::SetInstance(*this);
  candidateTemplate_ = b.Template("Candidate");
  routeTemplate_ = b.Template("Route");
  yieldTemplate_ = b.Template("Yield");
  resourceTemplate_ = b.Template("Resource");
  for (const char* p : {"Box/Title", "Box/Yields", "Box/Resources", "Box/Candidates/List", "Box/Routes/List",
                        "Editor/Box/YourCity", "Editor/Box/OtherCity", "Editor/Box/YourFlag", "Editor/Box/OtherFlag",
                        "Editor/Box/YourSide/List", "Editor/Box/OtherSide/List", "Editor/Box/Block"})
    b.Object(p);
  // Wires a button if the layout has it; a missing one is left without an action and the others
  // still work.
  const auto bind = [&](const char* path, std::function<void()> action) {
    if (Engine::Object* o = b.Object(path)) Kit::OnClick(*o, *this, std::move(action));
  };
  bind("Box/Close", [this] { Hide(); });
  bind("Editor/Box/Buttons/Send", [this] { SendOffer(); });
  bind("Editor/Box/Buttons/Accept", [this] { AcceptOffer(); });
  bind("Editor/Box/Buttons/Reject", [this] { RejectOffer(); });
  bind("Editor/Box/Buttons/Close", [this] { HideNewTrade(); });
  // The three lengths and their paths appear again in SelectTurn, which colours the chosen button;
  // a new length has to be added in both places.
  bind("Editor/Box/Turns/T5", [this] { SelectTurn(5); });
  bind("Editor/Box/Turns/T10", [this] { SelectTurn(10); });
  bind("Editor/Box/Turns/T15", [this] { SelectTurn(15); });
  SetModal(true);
}

bool UITrade::EditorShown() const {
  const Engine::Object* e = Child("Editor");
  return e && e->ActiveSelf();
}

std::vector<Game::City*> UITrade::Candidates() const {
  std::vector<Game::City*> out;
  // A city that has gone since the list was made is left out, so the result can be shorter than
  // the rows on screen.
  for (const auto& h : candidates_)
    if (Game::City* c = h.Get()) out.push_back(c);
  return out;
}

void UITrade::Show(Game::Unit& carrier) {
  Hex::HexCell* cell = carrier.Location();
  Game::City* city = cell ? cell->city.Get() : nullptr;
  // A carrier out in the field, or in a city not the user's, has no route to offer.
  if (!city || !carrier.player || city->player != carrier.player || carrier.player != Game::UserPlayer()) return;
  unit_ = &carrier;
  city_ = city;
  // Starts with no partner and no waiting offer. A route left in tradeRoute_ would make SendOffer
  // return at once and closing the editor send a rejection.
  toCity_ = {};
  tradeRoute_.reset();
  Kit::SetText(GetObject(), "Box/Title", TranslationManager::GetTranslationOrKey("Trade") + " - " + city->cityName);

  candidates_.clear();
  if (Engine::Object* list = Child("Box/Candidates/List")) {
    Kit::Clear(*list);
    for (Game::City* c : TradeCandidates(carrier, *city)) {
      Engine::Object* row = candidateTemplate_.Make(*list);
      if (!row) break;
      candidates_.emplace_back(c);
      row->SetName(c->cityName);
      if (Engine::Object* sw = FindPath(*row, "Colour"))
        if (auto* img = sw->GetComponent<Engine::Ui::Image>()) img->SetColor(ColourOf(c->player));
      Kit::SetText(*row, "Name", std::to_string(c->size) + "  " + c->cityName);
      Kit::SetText(*row, "Owner", c->player ? c->player->name : std::string());
      // The relation is asked for when the owners differ. The user's own cities get Unknown just
      // to pick a colour, and their text stays empty.
      const Game::DiplomacyTypeEnum rel = c->player == carrier.player ? Game::DiplomacyTypeEnum::Unknown
                                                                      : Game::RelationOf(*carrier.player, c->player);
      Kit::SetText(*row, "Relation", c->player == carrier.player ? std::string() : RelationText(rel), RelationColor(rel));
      // A scratch record for GiftText, not part of a route: it shows the most this partner could
      // give, its yields cut to the limit and the strategic resources the carrier's city lacks.
      Game::TradeCity gives;
      gives.food = Offerable(c->food);
      gives.production = Offerable(c->production);
      gives.gold = Offerable(c->gold);
      gives.resources = ResourcesToOffer(*c, *city);
      Kit::SetText(*row, "Gives", GiftText(gives));
      // The listener holds a handle instead of the pointer, so a tap on a row whose city has gone
      // does nothing.
      Kit::OnClick(*row, *this, [this, h = Engine::Handle<Game::City>(c)] {
        if (Game::City* to = h.Get()) NewTrade(*to);
      });
    }
  }
  if (Engine::Object* list = Child("Box/Routes/List")) {
    Kit::Clear(*list);
    for (const auto& r : city->tradeRoutes) {
      if (!r) continue;
      // The city's list holds routes it started and routes it is the partner of. This puts its own
      // gifts first in the label either way: for a route started elsewhere, own is withCity and
      // other is fromCity.
      const bool fromHere = r->fromCity.city.Get() == city;
      const Game::TradeCity& own = fromHere ? r->fromCity : r->withCity;
      const Game::TradeCity& other = fromHere ? r->withCity : r->fromCity;
      const Game::City* partner = other.city.Get();
      Engine::Object* row = routeTemplate_.Make(*list);
      if (!row || !partner) continue;
      Kit::SetText(*row, "Label",
                    partner->cityName + ": " + GiftText(own) + "  /  " + GiftText(other) + "  (" +
                        std::to_string(r->nbTurns) + ")",
                    ColourOf(partner->player));
    }
  }
  // These are the city's full yields per turn, not cut to what a route may carry, and they can be
  // negative.
  Kit::SetText(GetObject(), "Box/Yields",
                YieldName(IconTypeEnum::Food) + " " + std::to_string(city->food) + "    " +
                    YieldName(IconTypeEnum::Production) + " " + std::to_string(city->production) + "    " +
                    YieldName(IconTypeEnum::Gold) + " " + std::to_string(city->gold));
  std::string resources;
  for (ResourceTypeEnum r : city->resourcesAvailable)
    if (IsStrategicResource(r)) resources += (resources.empty() ? "" : ", ") + ResourceName(r);
  Kit::SetText(GetObject(), "Box/Resources", resources);
  UIScreen::Show(nullptr);
}

// Records and widgets go together: left_ and right_ hold handles to the sliders and toggles of
// these rows, and Gift would otherwise go through entries of the previous trade.
void UITrade::ClearSides() {
  left_.clear();
  right_.clear();
  for (const char* p : {"Editor/Box/YourSide/List", "Editor/Box/OtherSide/List"})
    if (Engine::Object* list = Child(p)) Kit::Clear(*list);
}

// Adds a slider row on one side and records it for Gift. A new trade passes 0 and the most the
// city may give; an offer passes its value as both ends, so the slider has a single position.
void UITrade::AddYield(bool origin, IconTypeEnum yield, int min, int max) {
  Engine::Object* list = Child(origin ? "Editor/Box/YourSide/List" : "Editor/Box/OtherSide/List");
  Engine::Object* row = list ? yieldTemplate_.Make(*list) : nullptr;
  if (!row) return;
  // The row's name stays in English while the label below is translated, so paths to the row do
  // not change with the language.
  row->SetName(yield == IconTypeEnum::Food ? "Food" : yield == IconTypeEnum::Production ? "Production" : "Gold");
  Kit::SetText(*row, "Label", YieldName(yield));
  Kit::SetText(*row, "Value", std::to_string(min));
  SideRow r;
  r.yield = yield;
  if (Engine::Object* so = FindPath(*row, "Slider"))
    if (auto* s = so->GetComponent<Engine::Ui::Slider>()) {
      s->SetWholeNumbers(true);
      s->SetRange(static_cast<float>(min), static_cast<float>(max));
      s->SetValueWithoutNotify(static_cast<float>(min));
      if (Engine::Object* fill = so->FindChild("Fill")) s->SetFillRect(&Engine::Ui::RequireRect(*fill));
      if (Engine::Object* handle = so->FindChild("Handle")) s->SetHandleRect(&Engine::Ui::RequireRect(*handle));
      // The listener keeps the shown number in step with the slider and clears the opposite one.
      // It stores no amount, since Gift reads the sliders when the offer is sent.
      s->onValueChanged.AddListener(*this, [this, origin, yield, rowH = Engine::ObjectHandle(row)](float v) {
        if (Engine::Object* o = rowH.Get()) Kit::SetText(*o, "Value", std::to_string(static_cast<int>(v)));
        YieldMoved(origin, yield, v);
      });
      r.slider = s;
    }
  (origin ? left_ : right_).push_back(r);
}

// Lets a yield go one way: moving food to 3 on one side sets the other side's food slider to 0.
void UITrade::YieldMoved(bool origin, IconTypeEnum yield, float value) {
  // A slider moved back to 0 gives nothing, so the other side has no reason to change.
  if (value <= 0) return;
  for (SideRow& r : origin ? right_ : left_)
    if (r.yield == yield)
      if (Engine::Ui::Slider* s = r.slider.Get()) {
        // Set without notifying, so the cleared slider does not run its own listener. That
        // listener would have updated the number, which is why the text is written by hand on the
        // next line; the slider's parent is its row.
        s->SetValueWithoutNotify(0);
        if (Engine::Object* row = s->GetObject().Parent()) Kit::SetText(*row, "Value", "0");
      }
}

// A new trade passes both flags false, for a free choice that starts off; an offer passes both
// true, so the toggle shows what is given and cannot be changed.
void UITrade::AddResource(bool origin, ResourceTypeEnum resource, bool on, bool fixed) {
  Engine::Object* list = Child(origin ? "Editor/Box/YourSide/List" : "Editor/Box/OtherSide/List");
  Engine::Object* row = list ? resourceTemplate_.Make(*list) : nullptr;
  if (!row) return;
  row->SetName(ResourceName(resource));
  Kit::SetText(*row, "Label", ResourceName(resource));
  SideRow r;
  r.resource = resource;
  if (auto* t = row->GetComponent<Engine::Ui::Toggle>()) {
    if (Engine::Object* check = FindPath(*row, "Box/Check"))
      t->SetGraphic(Engine::Handle<Engine::Ui::Graphic>(check->GetComponent<Engine::Ui::Image>()));
    t->SetIsOnWithoutNotify(on);
    t->SetInteractable(!fixed);
    r.toggle = t;
  }
  (origin ? left_ : right_).push_back(r);
}

void UITrade::ShowSides(const Game::City& from, const Game::City& to) {
  Kit::SetText(GetObject(), "Editor/Box/YourCity", from.cityName, ColourOf(from.player));
  Kit::SetText(GetObject(), "Editor/Box/OtherCity", to.cityName, ColourOf(to.player));
  // One loop serves both flags, so the two sides follow the same rule for a missing owner or
  // civilization.
  for (auto [path, city] : {std::pair{"Editor/Box/YourFlag", &from}, std::pair{"Editor/Box/OtherFlag", &to}})
    if (Engine::Object* o = Child(path))
      if (auto* img = o->GetComponent<Engine::Ui::Image>()) {
        // The owner's civilization flag as shipped; without one, a plain flag of its colour.
        const Game::Player* owner = city->player;
        ShowIconOrPlain(*img, owner && owner->civilization ? owner->civilization->countryIcon : std::string(),
                        ColourOf(owner));
      }
}

// One layout serves both uses. A new trade has Send and the choice of turns; an offer has Accept,
// Reject and the Block object instead. The editor is switched on last, when its parts are set.
void UITrade::ShowEditor(bool offer) {
  if (Engine::Object* o = Child("Editor/Box/Buttons/Send")) o->SetActive(!offer);
  for (const char* p : {"Editor/Box/Buttons/Accept", "Editor/Box/Buttons/Reject"})
    if (Engine::Object* o = Child(p)) o->SetActive(offer);
  if (Engine::Object* o = Child("Editor/Box/Turns")) o->SetActive(!offer);
  if (Engine::Object* o = Child("Editor/Box/Block")) o->SetActive(offer);
  if (Engine::Object* o = Child("Editor")) o->SetActive(true);
}

void UITrade::NewTrade(Game::City& to) {
  Game::City* from = city_.Get();
  if (!from) return;
  toCity_ = &to;
  ClearSides();
  ShowSides(*from, to);
  // Both sides are filled by the same steps with the cities swapped, so a side's resources are
  // those the opposite city lacks.
  for (auto [origin, side, other] : {std::tuple{true, from, &to}, std::tuple{false, &to, from}}) {
    // A yield of 0 or less gets no row. A city making 2 food gets a slider from 0 to 2, or to the
    // route's limit if that is lower.
    for (auto [yield, value] : {std::pair{IconTypeEnum::Food, side->food}, std::pair{IconTypeEnum::Production, side->production},
                                std::pair{IconTypeEnum::Gold, side->gold}})
      if (value > 0) AddYield(origin, yield, 0, Offerable(value));
    for (ResourceTypeEnum r : ResourcesToOffer(*side, *other)) AddResource(origin, r, false, false);
  }
  // Sets nbTurns_ as well as the button colours, so an offer sent without touching the buttons
  // runs for 10 turns and not for the length of the trade before.
  SelectTurn(10);
  ShowEditor(false);
}

void UITrade::SelectTurn(int n) {
  // Another length, which an offered route may carry, is still stored; the buttons then keep their
  // colours, as none of them stands for it.
  nbTurns_ = n;
  for (auto [path, turns] : {std::pair{"Editor/Box/Turns/T5", 5}, std::pair{"Editor/Box/Turns/T10", 10},
                             std::pair{"Editor/Box/Turns/T15", 15}})
    if (n == 5 || n == 10 || n == 15)
      if (Engine::Object* o = Child(path))
        if (auto* img = o->GetComponent<Engine::Ui::Image>())
          img->SetColor(turns == n ? Engine::Color{0.25f, 0.62f, 0.3f, 1} : Engine::Color{0.45f, 0.33f, 0.2f, 1});
}

TradeGift UITrade::Gift(bool origin) const {
  TradeGift g;
  for (const SideRow& r : origin ? left_ : right_) {
    // A row has either a slider or a toggle, and the handle that still answers tells which. A row
    // whose widget has gone adds nothing to the gift. The sliders move in whole numbers, so the
    // cast loses nothing.
    if (const Engine::Ui::Slider* s = r.slider.Get()) {
      const int v = static_cast<int>(s->Value());
      if (v <= 0) continue;
      if (r.yield == IconTypeEnum::Food) g.food = v;
      if (r.yield == IconTypeEnum::Production) g.production = v;
      if (r.yield == IconTypeEnum::Gold) g.gold = v;
    } else if (const Engine::Ui::Toggle* t = r.toggle.Get(); t && t->IsOn()) {
      g.resources.push_back(r.resource);
    }
  }
  return g;
}

void UITrade::SendOffer() {
  Game::Unit* carrier = unit_.Get();
  Game::City* from = city_.Get();
  Game::City* to = toCity_.Get();
  // A waiting offer has to be answered before another can be sent. The handles are read again
  // because the unit or a city may have gone while the editor was open.
  if (tradeRoute_ || !carrier || !from || !to) return;
  const std::shared_ptr<Game::TradeRoute> route = BuildTradeRoute(*carrier, *from, *to, Gift(true), Gift(false), nbTurns_);
  // Null means that neither side gives anything; the editor stays open for the user to choose.
  if (!route) return;
  Game::Orders::OfferAnswer answer = Game::Orders::OfferAnswer::None;
  // An order that is not done keeps the editor and its choices, so the user can change them and
  // try again.
  if (Game::Orders::Trade(route, &answer) != Game::OrderOutcome::Done) return;
  const std::string title = TranslationManager::GetTranslationOrKey("Trade");
  switch (answer) {
    case Game::Orders::OfferAnswer::ForHumanHere:
      // The window turns from writing the offer to answering it. It has to return here: Show has
      // just set tradeRoute_, and going on to Hide below would reject the offer at once.
      Show(route);
      return;
    case Game::Orders::OfferAnswer::Sent:
      Kit::Say(title, TranslationManager::GetTranslationOrKey("Offer sent, waiting on player..."), 120, true, true);
      break;
    case Game::Orders::OfferAnswer::Accepted:
      // A route between two cities of the same player needs no one's consent, so it closes without
      // a message.
      if (to->player != carrier->player) Kit::Say(title, TranslationManager::GetTranslationOrKey("Accepted"), 3, true);
      break;
    case Game::Orders::OfferAnswer::Rejected:
      Kit::Say(title, TranslationManager::GetTranslationOrKey("Rejected"), 3, true);
      break;
    case Game::Orders::OfferAnswer::None:
      break;
  }
  Hide();
}

void UITrade::Show(const std::shared_ptr<Game::TradeRoute>& route) {
  Game::City* from = route ? route->fromCity.city.Get() : nullptr;
  Game::City* to = route ? route->withCity.city.Get() : nullptr;
  if (!from || !to) return;
  // From here on closing the editor means rejecting this route, and the turns and sides are shown
  // from the route, not from choices.
  tradeRoute_ = route;
  city_ = from;
  toCity_ = to;
  unit_ = route->unit;
  ClearSides();
  ShowSides(*from, *to);
  for (auto [origin, side] : {std::pair{true, &route->fromCity}, std::pair{false, &route->withCity}}) {
    // The value is both ends of the slider's range, so the offer is shown but cannot be altered.
    // Yields of 0 get no row, as in a new trade.
    for (auto [yield, value] : {std::pair{IconTypeEnum::Gold, side->gold}, std::pair{IconTypeEnum::Food, side->food},
                                std::pair{IconTypeEnum::Production, side->production}})
      if (value > 0) AddYield(origin, yield, value, value);
    for (ResourceTypeEnum r : side->resources) AddResource(origin, r, true, true);
  }
  SelectTurn(route->nbTurns);
  ShowEditor(true);
  UIScreen::Show(nullptr);
}

void UITrade::AcceptOffer() {
  // The copy keeps the route alive through the order, whatever happens to tradeRoute_ meanwhile.
  const std::shared_ptr<Game::TradeRoute> route = tradeRoute_;
  if (!route || Game::Orders::AnswerTrade(route, true) != Game::OrderOutcome::Done) return;
  // Has to come before Hide, which rejects a route still held here: without it, accepting would be
  // followed by a rejection of the same route.
  tradeRoute_.reset();
  Hide();
}

void UITrade::RejectOffer() {
  const std::shared_ptr<Game::TradeRoute> route = tradeRoute_;
  if (!route || Game::Orders::AnswerTrade(route, false) != Game::OrderOutcome::Done) return;
  // Cleared before Hide so that it does not come back here. The chain from HideNewTrade runs
  // RejectOffer, Hide and HideNewTrade again, which now finds no route and just closes the editor.
  tradeRoute_.reset();
  Hide();
}

// Closing the editor on an offer counts as rejecting it, and a rejection that goes through closes
// the whole window. With a new trade just the editor goes, and the partner list stays for another
// choice.
void UITrade::HideNewTrade() {
  if (EditorShown() && tradeRoute_) RejectOffer();
  if (Engine::Object* e = Child("Editor")) e->SetActive(false);
}

void UITrade::Hide() {
  // Comes before the reset, as it needs tradeRoute_ to know that an offer is still to be rejected.
  // The reset then drops the route even if that order was not done, so the next opening starts
  // without it.
  HideNewTrade();
  tradeRoute_.reset();
  UIScreen::Hide();
}

}  // namespace Kelvarin::UI
