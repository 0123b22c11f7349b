/*
 * Turns the statuses of the listed players into row colours, one strip colour and a command for
 * the turn timer. AddPlayer builds a row from the template found by Bind, so Bind has to come
 * first: without a list object no row is made. RefreshStatus drops the rows of players who are
 * gone, repaints the others and hands their statuses to DecideStrip, which touches no widget. The
 * result then drives the world's end-of-turn button and ObserveNetworkPlayers.
 */
#include "ui/hud/UIConnectedPlayers.h"

#include <algorithm>
#include <utility>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "world/HexWorld.h"
#include "world/UIEndOfTurn.h"
#include "model/enums/PartyEnums.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Status = Game::PlayerStatusEnum;

namespace {
constexpr Engine::Color kMagenta{1, 0, 1, 1}, kOrange{1, 0.5f, 0, 1}, kYellow{1, 0.92156863f, 0.015686275f, 1};
}

std::optional<Engine::Color> StatusColor(Status status) {
  switch (status) {
    case Status::None: return Engine::Color::Red();
    case Status::Ready: return kMagenta;
    case Status::Busy: return kOrange;
    case Status::Loading: return kYellow;
    case Status::Playing: return Engine::Color::Green();
  }
  return std::nullopt;
}

// The first status found in the order None, Busy, Ready, Loading decides the colour, however many
// players have another one: {Playing, Ready, Busy} gives orange and Pause. An empty list matches
// none of them and so counts as all playing.
StripDecision DecideStrip(const std::vector<Status>& statuses, bool usersTurn, bool ownTurnRunning) {
  const auto any = [&](Status s) { return std::find(statuses.begin(), statuses.end(), s) != statuses.end(); };
  StripDecision d;
  if (any(Status::None)) d.color = Engine::Color::Red();
  else if (any(Status::Busy)) d.color = kOrange;
  else if (any(Status::Ready)) d.color = kMagenta;
  else if (any(Status::Loading)) d.color = kYellow;
  else {
    d.color = Engine::Color::Green();
    d.allPlaying = true;
    // With the user to move and his own end of turn still running, neither branch applies and the
    // timer stays at Keep.
    if (!usersTurn) {
      d.timer = StripDecision::Timer::Stop;
    } else if (!ownTurnRunning) {
      d.timer = StripDecision::Timer::Start;
    }
    // The first argument is a plain true because this branch is reached only when all play. On the
    // other path the lock keeps its default, true.
    d.lock = Game::HexWorld::NetworkLockHolds(true, usersTurn, ownTurnRunning);
    return d;
  }
  d.timer = StripDecision::Timer::Pause;
  return d;
}

void UIConnectedPlayers::OnCreate() { NetworkPanelsSlot::SetInstance(*this); }
void UIConnectedPlayers::OnDestroy() { NetworkPanelsSlot::ClearInstance(this); }

void UIConnectedPlayers::Bind(Bindings& b) {
  window_ = b.Get<Ui::RectTransform>("Window");
  list_ = b.Object("Window/Players");
  status_ = b.Get<Ui::Image>("Window/Tab/Status");
  notice_ = b.Get<Ui::Text>("Window/Notice/Text");
  noticeObject_ = b.Object("Window/Notice");
  row_ = b.Template("Row");
  if (Ui::Button* tab = b.Get<Ui::Button>("Window/Tab").Get()) tab->onClick.AddListener(*this, [this] { ShowHide(); });
  if (Ui::Button* notice = b.Get<Ui::Button>("Window/Notice").Get())
    notice->onClick.AddListener(*this, [this] {
      // The callback is taken out of closed_ before it runs, so a second press finds nothing to
      // call, and a callback that shows a new notice can store its own without losing it.
      if (auto closed = std::exchange(closed_, nullptr)) closed();
    });
}

void UIConnectedPlayers::AddPlayer(const std::shared_ptr<Game::Player>& player) {
  Engine::Object* list = list_.Get();
  // The player is tested before Make, so a null player leaves no stray row object in the list.
  Engine::Object* row = list && player ? row_.Make(*list) : nullptr;
  if (!row) return;
  // The row holds the player weakly, so being listed does not keep him alive; each later use has
  // to lock first.
  Row r{player, row, {}};
  if (Engine::Object* s = FindPath(*row, "Status")) r.status = s->GetComponent<Ui::Image>();
  if (Engine::Object* n = FindPath(*row, "Name"))
    if (auto* t = n->GetComponent<Ui::Text>()) t->SetText(player->name);
  if (Ui::Image* s = r.status.Get())
    if (std::optional<Engine::Color> c = StatusColor(player->status)) s->SetColor(*c);
  rows_.push_back(std::move(r));
}

void UIConnectedPlayers::RemovePlayer(const Game::Player& player) {
  // Players are matched by address. A row whose player has expired locks to null and never
  // matches.
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.player.lock().get() == &player; });
  if (it == rows_.end()) return;
  if (Engine::Object* o = it->object.Get()) {
    // Hidden first, so the row is out of sight even if its object outlives this call.
    o->SetActive(false);
    o->Destroy();
  }
  rows_.erase(it);
}

void UIConnectedPlayers::RefreshStatus() {
  Game::Party* party = Game::Global::party.get();
  // A player who has left the party leaves the strip.
  for (std::size_t i = rows_.size(); i-- > 0;) {
    const std::shared_ptr<Game::Player> p = rows_[i].player.lock();
    // With no party the test fails for each row, and the strip empties.
    const bool inParty =
        p && party && std::find(party->players.begin(), party->players.end(), p) != party->players.end();
    if (!inParty) {
      if (p) RemovePlayer(*p);
      else rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  std::vector<Status> statuses;
  for (const Row& r : rows_) {
    const std::shared_ptr<Game::Player> p = r.player.lock();
    if (!p) continue;
    statuses.push_back(p->status);
    if (Ui::Image* s = r.status.Get())
      if (std::optional<Engine::Color> c = StatusColor(p->status)) s->SetColor(*c);
  }
  Game::HexWorld* world = Game::HexWorld::Instance();
  // playerTurn is tested by itself because two null pointers would compare equal and pass for the
  // user's turn.
  const bool usersTurn = party && party->playerTurn && party->playerTurn == party->userPlayer;
  const StripDecision d = DecideStrip(statuses, usersTurn, world && world->turnWorkRunning > 0);
  if (Ui::Image* s = status_.Get()) s->SetColor(d.color);
  if (!world) return;
  // The timer waits until the world is whole.
  if (Game::UIEndOfTurn* button = world->isStarted ? world->uiEndOfTurn.Get() : nullptr) {
    switch (d.timer) {
      case StripDecision::Timer::Pause: button->PauseTimer(); break;
      case StripDecision::Timer::Start: button->StartTimer(); break;
      case StripDecision::Timer::Stop: button->StopTimer(); break;
      case StripDecision::Timer::Keep: break;
    }
  }
  // The world is told even before it has started, when the timer is left alone. It gets the two
  // facts, not the lock from the decision.
  world->ObserveNetworkPlayers(d.allPlaying, usersTurn);
}

// A callback still waiting from an earlier notice is replaced without being called.
void UIConnectedPlayers::ShowDisconnection(const std::string& text, std::function<void()> closed) {
  closed_ = std::move(closed);
  if (Ui::Text* n = notice_.Get()) n->SetText(text);
  if (Engine::Object* o = noticeObject_.Get()) o->SetActive(true);
}

void UIConnectedPlayers::ShowHide() {
  Ui::RectTransform* w = window_.Get();
  if (!w) return;
  Engine::Vec2 at = w->AnchoredPosition();
  // The position itself is the state, with no separate flag: 0 is below 10 and goes to 200, and
  // 200 goes back to 0. The y coordinate is kept.
  at.x = at.x < 10 ? 200.0f : 0.0f;
  w->SetAnchoredPosition(at);
}

std::size_t UIConnectedPlayers::RowCount() const { return rows_.size(); }
Engine::Color UIConnectedPlayers::StripColor() const { return status_ ? status_->GetColor() : Engine::Color{}; }
std::optional<Engine::Color> UIConnectedPlayers::RowColor(std::size_t row) const {
  if (row >= rows_.size() || !rows_[row].status) return std::nullopt;
  return rows_[row].status->GetColor();
}
float UIConnectedPlayers::WindowX() const { return window_ ? window_->AnchoredPosition().x : 0.0f; }

}  // namespace Kelvarin::UI
