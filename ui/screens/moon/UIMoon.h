#pragma once
// The moon base and the list of the user's moon buildings. The base is a board of the
// twelve slots with each building's energy need and the balance, where a building is
// demolished (asked first; an energy building the base cannot spare is refused). The
// list places a resource extractor or fires a launcher: its row's target is then chosen
// on the map through the orders bar.
#include <optional>

#include "engine/Handle.h"
#include "engine/Slot.h"
#include "ui/common/UIScreen.h"
#include "world/MapPanelSlots.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class RectTransform;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIMoon : public UIScreen {
 public:
  void Bind(Bindings& b) override;
  void Show();
  void Refresh() override;
  // The demolition of the slot's building: refused with a message, or asked.
  void Delete(int slot);
  const std::string& EnergyText() const { return energyText_; }

 private:
  Engine::Handle<Engine::Ui::Text> energy_;
  Engine::ObjectHandle board_;
  std::string energyText_;
};

class UIMoonBuildings : public UIScreen, public Game::MoonBuildingsSlot, public Game::MoonBuildingListSlot {
 public:
  void Bind(Bindings& b) override;
  void Show() override;
  void Hide() override;
  bool IsShown() const override { return UIScreen::IsShown(); }
  bool OnBack() override;
  void Refresh() override;
  // The base over the list, which hides.
  void ShowMoon();
  // The slot's extractor or launcher waits for its target on the map.
  void DoAction(int slot);
  std::optional<Game::BuildingTypeEnum> SelectedBuilding() const override;
  UIMoon* Moon() const { return moon_.Get(); }

 private:
  // On its slot from its binding on, whether shown or not, for as long as it lives.
  Engine::Registration registration0_;
  Engine::Registration registration1_;
  Engine::Handle<Engine::Ui::RectTransform> list_;
  RowTemplate row_;
  Engine::Handle<UIMoon> moon_;
  int selectedSlot_ = -1;
};

}  // namespace Kelvarin::UI
