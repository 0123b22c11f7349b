#pragma once
// The top bar over the map: the user's gold with its income and his research with the
// turns it still needs, the buttons that open and close the technology window and the
// five list panels (reached through their slots; an empty slot does nothing), and the
// display and sound switches, each kept in the preferences at once. It serves the
// model's resource bar while it lives and refreshes with the frame's batch.
#include <string>

#include "engine/Handle.h"
#include "model/party/SceneSlots.h"
#include "ui/common/UIScreen.h"

namespace Kelvarin::Engine::Ui {
class Text;
class Toggle;
}  // namespace Kelvarin::Engine::Ui
namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::UI {

// "250 (+12)", "80 (-3)", "0 (+0)".
std::string GoldText(int gold, int goldPerTurn);
// "No research" (translated) without a research; else its name and the turns left,
// "Pottery(5 Turn)", or "Pottery(~ Turn)" without research income.
std::string ResearchText(const Game::Player& player);

class UITopBar : public UIScreen, public Game::ResourceBarSlot {
 public:
  enum class Panel { Units, Cities, MoonBuildings, Spies, Players };

  void UpdateResourceBar() override;
  // Each ignored during an end of turn or a fight.
  void ShowHideTechnology();
  // Hides the four other list panels, then flips this one.
  void ShowHideList(Panel panel);

  void SetGrid(bool on);
  void SetResourcesOnMap(bool on);
  void SetMusic(bool on);
  void SetSound(bool on);

  std::string Gold() const;
  std::string Research() const;

  void Bind(Bindings& b) override;
  void Refresh() override { UpdateResourceBar(); }
  // The bar stays: back does nothing on it.
  bool OnBack() override { return false; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Engine::Handle<Engine::Ui::Text> gold_, research_;
  Engine::Handle<Engine::Ui::Toggle> grid_, resources_, music_, sound_;
};

}  // namespace Kelvarin::UI
