#pragma once
// The connected-players strip of a network game: one row per human player with his
// status colour, the strip's own colour, and, with every refresh of the statuses, the
// turn timer: a player not yet playing pauses it; all playing, the user's turn starts it
// (never in the middle of his own end of turn), another's stops it. What it sees goes to
// the world, which decides the input lock from it. It serves the world's network panels
// while it lives.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/EnumTypes.h"
#include "ui/common/UIScreen.h"
#include "world/NetReplay.h"

namespace Kelvarin::Engine::Ui {
class Image;
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui
namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::UI {

// A row's colour; nothing for a status outside the table (the row keeps its colour).
std::optional<Engine::Color> StatusColor(Game::PlayerStatusEnum status);

// What one refresh decides from the rows' statuses.
struct StripDecision {
  enum class Timer { Pause, Start, Stop, Keep };
  Engine::Color color;
  Timer timer = Timer::Keep;
  // Every row plays; with the lock as the world decides it from that.
  bool allPlaying = false;
  bool lock = true;
};
// `usersTurn`: the player to move is the user; `ownTurnRunning`: this device's end of
// turn is still under way (the lock stays, the timer waits for that turn's end).
StripDecision DecideStrip(const std::vector<Game::PlayerStatusEnum>& statuses, bool usersTurn, bool ownTurnRunning);

class UIConnectedPlayers : public UIScreen, public Game::NetworkPanelsSlot {
 public:
  void AddPlayer(const std::shared_ptr<Game::Player>& player);
  void RemovePlayer(const Game::Player& player);
  void RefreshStatus() override;
  void ShowDisconnection(const std::string& text, std::function<void()> closed) override;
  // Slides the strip in or out.
  void ShowHide();

  std::size_t RowCount() const;
  Engine::Color StripColor() const;
  std::optional<Engine::Color> RowColor(std::size_t row) const;
  float WindowX() const;

  void Bind(Bindings& b) override;
  bool OnBack() override { return false; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Row {
    std::weak_ptr<Game::Player> player;
    Engine::ObjectHandle object;
    Engine::Handle<Engine::Ui::Image> status;
  };
  std::vector<Row> rows_;
  Engine::Handle<Engine::Ui::RectTransform> window_;
  Engine::ObjectHandle list_;
  Engine::Handle<Engine::Ui::Image> status_;
  Engine::Handle<Engine::Ui::Text> notice_;
  Engine::ObjectHandle noticeObject_;
  RowTemplate row_;
  std::function<void()> closed_;
};

}  // namespace Kelvarin::UI
