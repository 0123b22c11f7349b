/*
 * Keeps the list of civilizations the user has met, one row each, and leads from a row to the
 * negotiation window or from a button to the relations board. Each row pairs a handle to its
 * object with a weak pointer to its player, so neither is kept alive by the list. Showing the
 * window rebuilds the rows; while it is shown, a view refresh either refills them in place or
 * rebuilds them when the set of met players has changed.
 */
#include "ui/screens/players/UIPlayers.h"

#include <algorithm>

#include "engine/ui/Graphic.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/TranslationManager.h"
#include "model/services/ViewRefresh.h"
#include "model/units/UnitLinks.h"
#include "ui/common/Sprites.h"
#include "ui/common/UIKit.h"
#include "ui/screens/diplomacy/UIDiplomacies.h"
#include "ui/screens/players/PlayerFigures.h"
#include "world/DiplomacySlots.h"

namespace Kelvarin::UI {

void UIPlayers::Bind(Bindings& b) {
  // The slot is served from the build on, hidden or not, for as long as the window lives.
  PlayersListSlot::SetInstance(*this);
  // Shown, the list follows the players the user has met and their figures.
  Game::ViewRefresh::Listen(Game::View::PlayerList, *this, [this] {
    // A hidden list can ignore the change, because Show() rebuilds every row.
    if (!UIScreen::IsShown()) return;
    const Game::Player* user = Game::UserPlayer();
    if (!user) return;
    // The comparison covers order as well as membership. Listed() leaves out expired players, so a
    // row whose player is gone also makes the two differ and forces a rebuild.
    if (Listed() != MetPlayers(*user)) Reset(*user);
    else RefreshAllPlayers();
  });
  list_ = b.Object("Box/List");
  rowTemplate_ = b.Template("Row");
  if (Engine::Object* board = b.Object("Box/Buttons/Board")) Kit::OnClick(*board, *this, [this] { ShowDiplomacyBoard(); });
  if (Engine::Object* close = b.Object("Box/Buttons/Close")) Kit::OnClick(*close, *this, [this] { Hide(); });
}

void UIPlayers::OnDestroy() {
  PlayersListSlot::ClearInstance(this);
}

void UIPlayers::Show() {
  if (const Game::Player* user = Game::UserPlayer()) Reset(*user);
  UIScreen::Show(nullptr);
}

void UIPlayers::Fill(Row& row) {
  Engine::Object* o = row.object.Get();
  const Game::Player* user = Game::UserPlayer();
  const std::shared_ptr<Game::Player> player = row.player.lock();
  // A row whose object or player has gone keeps its last contents.
  if (!o || !player || !user) return;
  const PlayerFigures f = FiguresOf(*user, *player);
  // Without a shipped picture the civilization is a plain badge of the player's colour, the
  // relation a slate one beside its name.
  if (Engine::Object* icon = FindPath(*o, "Icon"))
    if (auto* img = icon->GetComponent<Engine::Ui::Image>())
      ShowIconOrPlain(*img, f.icon, {player->color.r, player->color.g, player->color.b, 1});
  if (Engine::Object* icon = FindPath(*o, "Diplomacy"))
    if (auto* img = icon->GetComponent<Engine::Ui::Image>()) ShowIconOrPlain(*img, f.relationIcon, {0.23f, 0.3f, 0.39f, 1});
  Kit::SetText(*o, "Name", f.name);
  Kit::SetText(*o, "Relation", RelationText(f.relation), RelationColor(f.relation));
  Kit::SetText(*o, "Power", f.power);
  Kit::SetText(*o, "Research", f.research);
  Kit::SetText(*o, "Population", f.population);
  Kit::SetText(*o, "Extent", f.extent);
}

void UIPlayers::AddPlayer(const std::shared_ptr<Game::Player>& player) {
  Engine::Object* list = list_.Get();
  Engine::Object* o = list && player ? rowTemplate_.Make(*list) : nullptr;
  if (!o) return;
  o->SetName(player->name.empty() ? "Player" : player->name);
  Row row{player, o};
  Fill(row);
  // The listener holds the player weakly, so a row left on the screen does not keep him alive, and
  // a click after he is gone does nothing.
  Kit::OnClick(*o, *this, [this, weak = std::weak_ptr<Game::Player>(player)] {
    if (const std::shared_ptr<Game::Player> p = weak.lock()) ShowDiplomacy(p);
  });
  rows_.push_back(row);
}

void UIPlayers::RemovePlayer(const Game::Player& player) {
  // An expired row locks to null, which never equals the address of a real player, so it cannot be
  // taken for the one sought.
  auto it = std::ranges::find_if(rows_, [&](const Row& r) { return r.player.lock().get() == &player; });
  if (it == rows_.end()) return;
  if (Engine::Object* o = it->object.Get()) {
    // Unnamed and hidden first, so the object is out of sight and not found by name even if its
    // destruction comes later.
    o->SetName("");
    o->SetActive(false);
    o->Destroy();
  }
  rows_.erase(it);
}

void UIPlayers::RefreshPlayer(const Game::Player& player) {
  auto it = std::ranges::find_if(rows_, [&](const Row& r) { return r.player.lock().get() == &player; });
  if (it != rows_.end()) Fill(*it);
}

void UIPlayers::RefreshAllPlayers() {
  for (Row& r : rows_) Fill(r);
}

void UIPlayers::Reset(const Game::Player& user) {
  // The entries and their objects are cleared together: AddPlayer appends to both, so clearing
  // only one would leave stale rows or entries behind.
  rows_.clear();
  if (Engine::Object* list = list_.Get()) Kit::Clear(*list);
  for (const std::shared_ptr<Game::Player>& p : MetPlayers(user)) AddPlayer(p);
}

std::vector<std::shared_ptr<Game::Player>> UIPlayers::Listed() const {
  std::vector<std::shared_ptr<Game::Player>> out;
  for (const Row& r : rows_)
    if (auto p = r.player.lock()) out.push_back(std::move(p));
  return out;
}

void UIPlayers::ShowDiplomacy(const std::shared_ptr<Game::Player>& player) {
  const Game::Party* party = Game::CurrentParty();
  if (!player) return;
  // In a party that is always at war there is nothing to negotiate: the user gets a message and
  // the list stays open. Otherwise the window is shown for the player and the list gives way to
  // it.
  if (party && party->alwaysAtWar) {
    Kit::Say("", Utils::TranslationManager::GetTranslationOrKey("CannotContactCivilizationAlwaysAtWar"), 5, true);
    return;
  }
  if (Game::DiplomacyWindowSlot* window = Game::DiplomacyWindowSlot::Instance()) window->Show(*player);
  Hide();
}

void UIPlayers::ShowDiplomacyBoard() {
  if (UIDiplomacies* board = UIDiplomacies::Instance()) board->Show();
  Hide();
}

}  // namespace Kelvarin::UI
