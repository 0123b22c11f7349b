#pragma once
// The list of the civilizations the user has met: each row his name, the user's relation
// with him and his four scores (power, research, population, extent). A tap on a row
// opens the negotiation with him; a button opens the relations board. The top bar opens
// and closes it through its slot.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/Object.h"
#include "ui/common/UIScreen.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::UI {

class UIPlayers : public UIScreen, public Game::PlayersListSlot {
 public:
  // The list rebuilt for the user and shown.
  void Show() override;
  void Hide() override { UIScreen::Hide(); }
  bool IsShown() const override { return UIScreen::IsShown(); }

  void AddPlayer(const std::shared_ptr<Game::Player>& player);
  // Nothing when the player has no row.
  void RemovePlayer(const Game::Player& player);
  void RefreshPlayer(const Game::Player& player);
  void RefreshAllPlayers();
  // The rows of the civilizations `user` has met, each refreshed.
  void Reset(const Game::Player& user);
  // The row's negotiation; refused with a message in a party always at war.
  void ShowDiplomacy(const std::shared_ptr<Game::Player>& player);
  void ShowDiplomacyBoard();

  // The players listed, in row order (those still alive).
  std::vector<std::shared_ptr<Game::Player>> Listed() const;

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  struct Row {
    std::weak_ptr<Game::Player> player;
    Engine::ObjectHandle object;
  };
  void Fill(Row& row);
  Engine::ObjectHandle list_;
  RowTemplate rowTemplate_;
  std::vector<Row> rows_;
};

}  // namespace Kelvarin::UI
