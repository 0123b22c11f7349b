#pragma once
// The relations board: a square table with a row and a column per player who is not a
// barbarian; the headers name the players (those the user has not met read "Unknown"),
// the inner cells the relation between the row's and the column's player. Built on its
// first opening, its rows and columns are those of the party then; later openings rename
// the headers and redraw the relations.
#include <memory>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::UI {

class UIDiplomacies : public UIScreen {
 public:
  static UIDiplomacies* Instance() { return instance_.Get(); }

  void Show();
  struct Cell {
    // The column's and the row's player: a column header has only the first, a row
    // header only the second.
    std::weak_ptr<Game::Player> column, row;
    Engine::ObjectHandle object;
  };
  const std::vector<Cell>& Cells() const { return cells_; }
  bool IsBuilt() const { return isInit_; }
  // The text a cell shows.
  std::string TextOf(const Cell& cell) const;

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override {
    if (instance_.Get() == this) instance_ = {};
  }

 private:
  void Init();
  void Refresh() override;
  void Draw(Cell& cell);
  static Engine::Handle<UIDiplomacies> instance_;
  Engine::ObjectHandle grid_;
  RowTemplate cellTemplate_;
  std::vector<Cell> cells_;
  bool isInit_ = false;
};

}  // namespace Kelvarin::UI
