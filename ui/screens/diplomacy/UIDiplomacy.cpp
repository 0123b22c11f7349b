/*
 * Runs the negotiation window: composing an offer, reading one that came in, and showing an
 * answer. proposition_ holds the state: null while the user composes, set with isAccepted empty
 * while an offer waits for him, set with a value once answered. The menu and its small windows
 * change negotiation_ and then call Redraw, which rebuilds the entry rows and button states from
 * it. SendOffer turns the entries into an order, while AcceptOffer, RejectOffer and Hide answer an
 * offer received.
 */
#include "ui/screens/diplomacy/UIDiplomacy.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/TranslationManager.h"
#include "model/units/UnitLinks.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/screens/players/PlayerFigures.h"
#include "ui/screens/players/UIPlayers.h"
#include "world/Orders.h"
#include "world/ScreenSlots.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::UI {

using Game::DiplomacyTypeEnum;
using Utils::TranslationManager;

namespace {

// Show gets a plain reference but the negotiation needs shared ownership, so the party's own
// pointer is looked up; null when the player is not in the party.
std::shared_ptr<Game::Player> Shared(const Game::Player* p) {
  if (const Game::Party* party = Game::CurrentParty())
    for (const auto& q : party->players)
      if (q.get() == p) return q;
  return nullptr;
}

// CloseWindows goes through this list, so a new small window must be added here to close with the
// others.
constexpr const char* kWindows[] = {"GoldWindow", "TreatyWindow", "TechWindow", "WarWindow"};

}  // namespace

// Looks the part up at each call, so callers check for null instead of relying on a stored
// pointer.
Engine::Object* UIDiplomacy::Child(std::string_view path) const { return FindPath(GetObject(), path); }

void UIDiplomacy::Bind(Bindings& b) {
  // The slot is served from the build on, hidden or not, for as long as the window lives.
  DiplomacyWindowSlot::SetInstance(*this);
  entryTemplate_ = b.Template("Entry");
  choiceTemplate_ = b.Template("Choice");
  // These parts are found again by path when they are needed, so the results are not kept.
  for (const char* p : {"Box/Flag", "Box/Partner", "Box/Message", "Box/Yours/List", "Box/Theirs/List",
                        "TechWindow/Box/Yours/List", "TechWindow/Box/Theirs/List", "TechWindow/Box/YourSelected",
                        "TechWindow/Box/TheirSelected", "WarWindow/Box/List", "GoldWindow/Box/YourGoldValue",
                        "GoldWindow/Box/TheirGoldValue", "TreatyWindow/Box/Current"})
    b.Object(p);
  // A button missing from the layout is skipped and the rest still get their actions.
  const auto bind = [&](const char* path, std::function<void()> action) {
    if (Engine::Object* o = b.Object(path)) Kit::OnClick(*o, *this, std::move(action));
  };
  bind("Box/Buttons/Send", [this] { SendOffer(); });
  bind("Box/Buttons/Accept", [this] { AcceptOffer(); });
  bind("Box/Buttons/Reject", [this] { RejectOffer(); });
  bind("Box/Buttons/Close", [this] { Hide(); });
  bind("Box/Menu/Gold", [this] { ShowGoldOffer(); });
  bind("Box/Menu/Treaty", [this] { ShowTreatyOffer(); });
  bind("Box/Menu/Technology", [this] { ShowTechOffer(); });
  bind("Box/Menu/OpenBorders", [this] { AddOpenBordersOffer(true); });
  bind("Box/Menu/ShareMaps", [this] { AddShareMapsOffer(true); });
  bind("Box/Menu/DeclareWar", [this] { ShowAskForWar(); });
  bind("GoldWindow/Box/Buttons/Ok", [this] { AcceptGoldOffer(); });
  bind("GoldWindow/Box/Buttons/Cancel", [this] { CloseWindows(); });
  bind("TechWindow/Box/Buttons/Ok", [this] { AcceptTechOffer(); });
  bind("TechWindow/Box/Buttons/Cancel", [this] { CloseWindows(); });
  bind("WarWindow/Box/Cancel", [this] { CloseWindows(); });
  bind("TreatyWindow/Box/Cancel", [this] { CloseWindows(); });
  // The capture `t` copies the type, so each button keeps its own after the loop has moved on.
  for (auto [name, type] : {std::pair{"None", DiplomacyTypeEnum::None}, std::pair{"Friend", DiplomacyTypeEnum::Friend},
                            std::pair{"Ally", DiplomacyTypeEnum::Ally}, std::pair{"War", DiplomacyTypeEnum::War}})
    bind((std::string("TreatyWindow/Box/Choices/") + name).c_str(), [this, t = type] { AcceptTreatyOffer(t); });
  yourGold_ = b.Get<Engine::Ui::Slider>("GoldWindow/Box/YourGold");
  theirGold_ = b.Get<Engine::Ui::Slider>("GoldWindow/Box/TheirGold");
  for (auto* s : {yourGold_.Get(), theirGold_.Get()}) {
    if (!s) continue;
    // Gold is an int, so the sliders move in whole steps and the labels match what AcceptGoldOffer
    // takes.
    s->SetWholeNumbers(true);
    if (Engine::Object* fill = s->GetObject().FindChild("Fill")) s->SetFillRect(&Engine::Ui::RequireRect(*fill));
    if (Engine::Object* handle = s->GetObject().FindChild("Handle")) s->SetHandleRect(&Engine::Ui::RequireRect(*handle));
  }
  if (auto* s = yourGold_.Get()) s->onValueChanged.AddListener(*this, [this](float v) { SliderYourGoldOfferChanged(v); });
  if (auto* s = theirGold_.Get()) s->onValueChanged.AddListener(*this, [this](float v) { SliderTheirGoldOfferChanged(v); });
  SetModal(true);
}

std::string UIDiplomacy::Message() const {
  const Engine::Object* o = Child("Box/Message");
  const auto* t = o ? o->GetComponent<Engine::Ui::Text>() : nullptr;
  return t ? t->GetText() : std::string();
}

// With no player the previous flag and name stay as they were.
void UIDiplomacy::ShowWho(const Game::Player* player) {
  if (!player) return;
  // The civilization's flag as shipped; without one, a plain flag of the player's colour.
  if (Engine::Object* flag = Child("Box/Flag"))
    if (auto* img = flag->GetComponent<Engine::Ui::Image>())
      ShowIconOrPlain(*img, player->civilization ? player->civilization->countryIcon : std::string(),
                      {player->color.r, player->color.g, player->color.b, 1});
  Kit::SetText(GetObject(), "Box/Partner", player->name);
}

void UIDiplomacy::CloseWindows() {
  for (const char* w : kWindows)
    if (Engine::Object* o = Child(w)) o->SetActive(false);
}

// Shows or hides the answer buttons at once, but menusUsable_ takes effect only in the next
// Redraw, so callers finish with one.
void UIDiplomacy::SetFace(bool send, bool answer, bool menus) {
  if (Engine::Object* o = Child("Box/Buttons/Send")) o->SetActive(send);
  for (const char* p : {"Box/Buttons/Accept", "Box/Buttons/Reject"})
    if (Engine::Object* o = Child(p)) o->SetActive(answer);
  menusUsable_ = menus;
}

// Starts a fresh negotiation. The checks come before any change, so a player outside the party, or
// the user himself, leaves the window as it was.
void UIDiplomacy::Show(Game::Player& partner) {
  const Game::Party* party = Game::CurrentParty();
  std::shared_ptr<Game::Player> user = party ? party->userPlayer : nullptr;
  std::shared_ptr<Game::Player> other = Shared(&partner);
  if (!user || !other || other == user) return;
  // Must be cleared before Redraw, which keeps the menu and Send unusable while a proposition is
  // held.
  proposition_.reset();
  negotiation_.Open(user, other, party->worldParam.useFogOfWar);
  ShowWho(other.get());
  Kit::SetText(GetObject(), "Box/Message", TranslationManager::GetTranslationOrKey("Make a Deal ?"));
  SetFace(true, false, true);
  CloseWindows();
  if (auto* s = yourGold_.Get()) {
    s->SetRange(0, static_cast<float>(std::max(0, user->gold)));
    s->SetValueWithoutNotify(0);
  }
  if (auto* s = theirGold_.Get()) {
    // The partner's limit is drawn anew at each opening: with 400 gold, a draw of 25 gives a
    // slider up to 100. PartnerGoldMaximum caps the share at 49.
    s->SetRange(0, static_cast<float>(PartnerGoldMaximum(other->gold, GetEngine().Random().RangeInt(15, 50))));
    s->SetValueWithoutNotify(0);
  }
  // The sliders were reset without notifying, so their listeners did not write these labels.
  Kit::SetText(GetObject(), "GoldWindow/Box/YourGoldValue", "0");
  Kit::SetText(GetObject(), "GoldWindow/Box/TheirGoldValue", "0");
  Redraw();
  UIScreen::Show(nullptr);
}

// Shows either an answer or an incoming offer, told apart by isAccepted. An incoming offer
// overwrites the negotiation's two lists; for an answer they must still hold what the user
// composed.
void UIDiplomacy::Show(const std::shared_ptr<Game::DiplomacyProposition>& proposition) {
  const Game::Player* user = Game::UserPlayer();
  if (!proposition || !user) return;
  proposition_ = proposition;
  CloseWindows();
  // The answer to the user's offer keeps the entries he made; an offer to him shows its own.
  if (!proposition->isAccepted.has_value()) EntriesOf(*proposition, *user, negotiation_.yours, negotiation_.theirs);
  if (proposition->isAccepted.has_value()) {
    if (UIMessageBox* box = UIMessageBox::Instance()) box->ForceCloseNoEnd();
    // The user sent this proposition, so the one who answered is toPlayer; for an incoming offer
    // the other party is fromPlayer.
    ShowWho(proposition->toPlayer.get());
    Kit::SetText(GetObject(), "Box/Message", TranslationManager::GetTranslationOrKey(*proposition->isAccepted ? "Accepted" : "Rejected"));
    SetFace(false, false, false);
    // The slot is only an interface, so the cast yields null when no player list is there to
    // update.
    if (auto* list = dynamic_cast<UIPlayers*>(Game::PlayersListSlot::Instance()))
      if (proposition->toPlayer) list->RefreshPlayer(*proposition->toPlayer);
  } else {
    ShowWho(proposition->fromPlayer.get());
    const bool war = proposition->diplomacy == DiplomacyTypeEnum::War;
    const std::string name = proposition->fromPlayer ? proposition->fromPlayer->name : std::string();
    Kit::SetText(GetObject(), "Box/Message",
                  TranslationManager::Format(war ? "{0} declares you war" : "{0} wants to make a deal", {name}));
    // A declaration of war cannot be turned down, so neither answer button shows and closing the
    // window settles it in Hide.
    SetFace(false, !war, false);
  }
  negotiation_.menu.send = false;
  Redraw();
  UIScreen::Show(nullptr);
}

// Rebuilds both lists from nothing. The click handlers hold an entry's index, which is right only
// until the list changes, so a change to negotiation_ must be followed by a call here.
void UIDiplomacy::Redraw() {
  const auto fill = [this](const char* path, std::vector<OfferEntry>& entries, bool yourSide) {
    Engine::Object* list = Child(path);
    if (!list) return;
    Kit::Clear(*list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Engine::Object* row = entryTemplate_.Make(*list);
      if (!row) return;
      row->SetName("Entry" + std::to_string(i));
      Kit::SetText(*row, "Label", OfferText(entries[i]));
      // Rows can be tapped only while composing; with a proposition held they are for reading.
      if (entries[i].canRemove && !proposition_) Kit::OnClick(*row, *this, [this, yourSide, i] { RemoveOffer(yourSide, i); });
    }
  };
  fill("Box/Yours/List", negotiation_.yours, true);
  fill("Box/Theirs/List", negotiation_.theirs, false);
  const OfferMenu& m = negotiation_.menu;
  // Both conditions must hold before the negotiation's own flags count, so one held proposition
  // disables the whole menu.
  const bool on = menusUsable_ && !proposition_;
  Kit::SetUsable(Child("Box/Menu/Gold"), on && m.gold);
  Kit::SetUsable(Child("Box/Menu/Treaty"), on && m.treaty);
  Kit::SetUsable(Child("Box/Menu/Technology"), on && m.technology);
  Kit::SetUsable(Child("Box/Menu/OpenBorders"), on && m.openBorders);
  Kit::SetUsable(Child("Box/Menu/ShareMaps"), on && m.shareMaps);
  Kit::SetUsable(Child("Box/Menu/DeclareWar"), on && m.declareWar);
  Kit::SetUsable(Child("Box/Buttons/Send"), on && m.send);
}

// Has three ends: an order not done leaves the window and its entries as they are, an offer sent
// off hides the window to wait, and otherwise the same proposition is shown again.
void UIDiplomacy::SendOffer() {
  if (proposition_ || !negotiation_.menu.send) return;
  const std::shared_ptr<Game::DiplomacyProposition> prop = negotiation_.Proposition();
  Game::Orders::OfferAnswer answer = Game::Orders::OfferAnswer::None;
  // Asked before the order, which may change the game; an offer not taken says why.
  const char* refusal = Game::Orders::OfferRefusal(*prop);
  if (Game::Orders::Offer(*prop, &answer) != Game::OrderOutcome::Done) {
    Kit::Say(TranslationManager::GetTranslationOrKey("OfferRefusedTitle"),
              TranslationManager::GetTranslationOrKey(refusal ? refusal : "OfferRefusedNoPartner"), 4, true, false);
    return;
  }
  if (answer == Game::Orders::OfferAnswer::Sent) {
    Kit::Say("Offer Sent", TranslationManager::GetTranslationOrKey("Waiting on the response ..."), 120, true, true);
    proposition_.reset();
    // The base Hide closes the screen without the answering logic of this class's own Hide.
    UIScreen::Hide();
    return;
  }
  // Show chooses the face from isAccepted and keeps the proposition, which Hide later uses to end
  // the exchange.
  Show(prop);
}

// Only an offer still unanswered can be accepted. If the order is not done, the proposition stays
// and the user can try again.
void UIDiplomacy::AcceptOffer() {
  if (!proposition_ || proposition_->isAccepted.has_value()) return;
  if (Game::Orders::AnswerOffer(*proposition_, true) != Game::OrderOutcome::Done) return;
  proposition_.reset();
  UIScreen::Hide();
}

void UIDiplomacy::RejectOffer() {
  if (!proposition_ || proposition_->isAccepted.has_value()) return;
  if (Game::Orders::AnswerOffer(*proposition_, false) != Game::OrderOutcome::Done) return;
  // Cleared after the order has gone through, so closing later cannot answer the same offer twice.
  proposition_.reset();
  UIScreen::Hide();
}

// Closing counts as an answer. A waiting offer is rejected, except a declaration of war, which is
// accepted; an answered one ends the exchange. The IsShown check keeps a call on a hidden window
// from sending orders.
void UIDiplomacy::Hide() {
  if (UIScreen::IsShown() && proposition_) {
    if (!proposition_->isAccepted.has_value()) {
      Game::Orders::AnswerOffer(*proposition_, proposition_->diplomacy == DiplomacyTypeEnum::War);
    } else {
      Game::Orders::EndExchange();
    }
  }
  proposition_.reset();
  CloseWindows();
  UIScreen::Hide();
}

// The sliders are not reset here: they stand where the user left them in this negotiation.
void UIDiplomacy::ShowGoldOffer() {
  CloseWindows();
  if (Engine::Object* w = Child("GoldWindow")) w->SetActive(true);
}

// Gold flows one way only. If the partner's slider stands at 40 and the user moves his own to 10,
// the partner's returns to 0. A value of 0 leaves the other side alone.
void UIDiplomacy::SliderYourGoldOfferChanged(float value) {
  Kit::SetText(GetObject(), "GoldWindow/Box/YourGoldValue", std::to_string(static_cast<int>(value)));
  if (value > 0)
    if (auto* s = theirGold_.Get()) {
      // A silent change calls no listener, so the label is written by hand on the next line.
      s->SetValueWithoutNotify(0);
      Kit::SetText(GetObject(), "GoldWindow/Box/TheirGoldValue", "0");
    }
}

void UIDiplomacy::SliderTheirGoldOfferChanged(float value) {
  Kit::SetText(GetObject(), "GoldWindow/Box/TheirGoldValue", std::to_string(static_cast<int>(value)));
  if (value > 0)
    if (auto* s = yourGold_.Get()) {
      s->SetValueWithoutNotify(0);
      Kit::SetText(GetObject(), "GoldWindow/Box/YourGoldValue", "0");
    }
}

void UIDiplomacy::AcceptGoldOffer() {
  // A missing slider counts as 0, and two zeros add no entry.
  negotiation_.AddGold(yourGold_ ? yourGold_->Value() : 0, theirGold_ ? theirGold_->Value() : 0);
  CloseWindows();
  Redraw();
}

void UIDiplomacy::ShowTreatyOffer() {
  CloseWindows();
  Kit::SetText(GetObject(), "TreatyWindow/Box/Current", RelationText(negotiation_.CurrentRelation()),
                RelationColor(negotiation_.CurrentRelation()));
  if (Engine::Object* w = Child("TreatyWindow")) w->SetActive(true);
}

// Picking the relation already in force changes nothing in the offer, but the small window still
// closes.
void UIDiplomacy::AcceptTreatyOffer(DiplomacyTypeEnum chosen) {
  negotiation_.AddTreaty(chosen);
  CloseWindows();
  Redraw();
}

void UIDiplomacy::ShowTechOffer() {
  CloseWindows();
  // Forgets earlier picks, so that Ok without a new choice does not add them again.
  yourTechSelected_ = theirTechSelected_ = nullptr;
  Kit::SetText(GetObject(), "TechWindow/Box/YourSelected", "");
  Kit::SetText(GetObject(), "TechWindow/Box/TheirSelected", "");
  const auto fill = [this](const char* path, const std::vector<const Game::TechnologyType*>& techs, bool yourSide) {
    Engine::Object* list = Child(path);
    if (!list) return;
    Kit::Clear(*list);
    for (const Game::TechnologyType* t : techs) {
      Engine::Object* row = t ? choiceTemplate_.Make(*list) : nullptr;
      if (!row) continue;
      row->SetName(t->name);
      Kit::SetText(*row, "Label", TranslationManager::GetTranslationOrKey(t->name));
      // The handler keeps the technology pointer itself, so it does not depend on the row's place
      // in the list.
      Kit::OnClick(*row, *this, [this, yourSide, t] { SelectTech(yourSide, *t); });
    }
  };
  fill("TechWindow/Box/Yours/List", negotiation_.yourTechnologies, true);
  fill("TechWindow/Box/Theirs/List", negotiation_.theirTechnologies, false);
  if (Engine::Object* w = Child("TechWindow")) w->SetActive(true);
}

// Only notes the pick and shows its name; the offer changes in AcceptTechOffer, so Cancel leaves
// it untouched.
void UIDiplomacy::SelectTech(bool yourSide, const Game::TechnologyType& technology) {
  (yourSide ? yourTechSelected_ : theirTechSelected_) = &technology;
  Kit::SetText(GetObject(), yourSide ? "TechWindow/Box/YourSelected" : "TechWindow/Box/TheirSelected",
                TranslationManager::GetTranslationOrKey(technology.name));
}

// The sides are independent: picking on both makes an exchange, and a side without a pick keeps
// the entry it already had.
void UIDiplomacy::AcceptTechOffer() {
  if (yourTechSelected_) negotiation_.SetTechnology(true, *yourTechSelected_);
  if (theirTechSelected_) negotiation_.SetTechnology(false, *theirTechSelected_);
  CloseWindows();
  Redraw();
}

void UIDiplomacy::ShowAskForWar() {
  CloseWindows();
  Engine::Object* list = Child("WarWindow/Box/List");
  if (!list) return;
  Kit::Clear(*list);
  for (std::size_t i = 0; i < negotiation_.playersForWar.size(); ++i) {
    const auto& p = negotiation_.playersForWar[i];
    Engine::Object* row = p ? choiceTemplate_.Make(*list) : nullptr;
    // Skipping a row does not shift the others, because the handler uses the index in
    // playersForWar and not the row's position.
    if (!row) continue;
    row->SetName(p->name.empty() ? "Player" : p->name);
    Kit::SetText(*row, "Label", p->name, Engine::Color{p->color.r, p->color.g, p->color.b, 1});
    Kit::OnClick(*row, *this, [this, i] { AcceptAskForWarOffer(i); });
  }
  if (Engine::Object* w = Child("WarWindow")) w->SetActive(true);
}

// AddAskForWar checks the index against playersForWar, so one out of range adds nothing.
void UIDiplomacy::AcceptAskForWarOffer(std::size_t index) {
  negotiation_.AddAskForWar(index);
  CloseWindows();
  Redraw();
}

}  // namespace Kelvarin::UI
