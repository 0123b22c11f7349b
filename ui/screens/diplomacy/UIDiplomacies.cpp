/*
 * Builds a table of relations between the party's players and redraws it on demand. Show runs Init
 * until it has succeeded once, then Refresh; both go through Draw, which takes its text from
 * TextOf and picks the colour itself. Cells hold weak pointers, so the table does not keep players
 * alive.
 */
#include "ui/screens/diplomacy/UIDiplomacies.h"

#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "model/party/Diplomacy.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/units/UnitLinks.h"
#include "ui/common/UIKit.h"
#include "ui/screens/players/PlayerFigures.h"
#include "model/enums/DiplomacyEnums.h"

namespace Kelvarin::UI {

Engine::Handle<UIDiplomacies> UIDiplomacies::instance_;

void UIDiplomacies::Bind(Bindings& b) {
  // The slot is served from the build on, hidden or not, for as long as the window lives.
  instance_ = this;
  grid_ = b.Object("Box/Grid");
  cellTemplate_ = b.Template("Cell");
  if (Engine::Object* close = b.Object("Box/Close")) Kit::OnClick(*close, *this, [this] { Hide(); });
}

void UIDiplomacies::Show() {
  if (isInit_) {
    Refresh();
  } else {
    Init();
  }
  UIScreen::Show(nullptr);
}

// Two players give their relation, one gives a header, and a player against himself gives an empty
// text, as does a missing user.
std::string UIDiplomacies::TextOf(const Cell& c) const {
  const Game::Player* user = Game::UserPlayer();
  const std::shared_ptr<Game::Player> column = c.column.lock(), row = c.row.lock();
  if (!user) return {};
  if (column && row) {
    if (column == row) return {};
    const std::shared_ptr<Game::Diplomacy> d = column->GetDiplomacy(*row);
    return RelationText(d ? d->Type() : Game::DiplomacyTypeEnum::Unknown);
  }
  const Game::Player* p = column ? column.get() : row.get();
  return p ? BoardHeader(*user, *p) : std::string();
}

void UIDiplomacies::Draw(Cell& c) {
  Engine::Object* o = c.object.Get();
  if (!o) return;
  std::optional<Engine::Color> colour;
  const std::shared_ptr<Game::Player> column = c.column.lock(), row = c.row.lock();
  if (column && row) {
    const std::shared_ptr<Game::Diplomacy> d = column != row ? column->GetDiplomacy(*row) : nullptr;
    colour = RelationColor(d ? d->Type() : Game::DiplomacyTypeEnum::Unknown);
  } else if (const Game::Player* p = column ? column.get() : row.get()) {
    // Headers take the player's own colour, made fully opaque.
    colour = Engine::Color{p->color.r, p->color.g, p->color.b, 1};
  }
  Kit::SetText(*o, "Label", TextOf(c), colour);
}

// An early return leaves isInit_ false, so the next Show tries again.
void UIDiplomacies::Init() {
  const Game::Party* party = Game::CurrentParty();
  Engine::Object* grid = grid_.Get();
  if (!party || !grid) return;
  const int n = BoardSize(*party);
  if (n <= 0) return;
  if (auto* layout = grid->GetComponent<Engine::Ui::GridLayoutGroup>()) {
    const Engine::Vec2 size = Engine::Ui::RequireRect(*grid).Size();
    // The grid's area is shared out evenly: 600 units across with n = 5 gives cells 120 wide.
    layout->SetCellSize({size.x / static_cast<float>(n), size.y / static_cast<float>(n)});
    layout->SetConstraint(Engine::Ui::GridLayoutGroup::Constraint::FixedColumnCount, n);
  }
  const std::vector<std::shared_ptr<Game::Player>> players = BoardPlayers(*party);
  const auto make = [&](const std::shared_ptr<Game::Player>& column, const std::shared_ptr<Game::Player>& row) {
    Cell c{column, row, cellTemplate_.Make(*grid)};
    Draw(c);
    cells_.push_back(c);
  };
  // Column headers come first, then for each player his row header followed by his relations, so
  // the order of creation is the reading order.
  for (const auto& p : players) make(p, nullptr);
  for (const auto& r : players) {
    make(nullptr, r);
    for (const auto& c : players) make(c, r);
  }
  isInit_ = true;
}

void UIDiplomacies::Refresh() {
  for (Cell& c : cells_) Draw(c);
}

}  // namespace Kelvarin::UI
