#pragma once
// The terraforming chooser: one row per biome the worker's cell may become, with the
// turns it takes and what the cell would yield; a row sets the worker to it through
// `world/Orders.h`.
#include <vector>

#include "engine/Handle.h"
#include "model/EnumTypes.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::Game {
struct TerrainResources;
}

namespace Kelvarin::UI {

class UITerraformingBiome : public Engine::Component {
 public:
  void Init(const Game::TerrainResources& resource, Game::Unit& unit, int time);
  void Select();
  Hex::HexBiomeEnum Biome() const;
  int Time() const { return time_; }

  Engine::Handle<Engine::Ui::Image> imgIcon;
  Engine::Handle<Engine::Ui::Text> txtName, txtTime, txtFood, txtProduction, txtGold;

 private:
  const Game::TerrainResources* resource_ = nullptr;  // a record of the installed rules
  Engine::Handle<Game::Unit> unit_;
  int time_ = 0;
};

class UITerraforming : public UIScreen, public Game::TerraformChooserSlot {
 public:
  using UIScreen::Show;
  void Show(Game::Unit& unit) override;
  const std::vector<Engine::Handle<UITerraformingBiome>>& Rows() const { return rows_; }

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  void ClearList();

  Engine::ObjectHandle lstTerraforming_;
  RowTemplate template_;
  Engine::Handle<Game::Unit> unit_;
  std::vector<Engine::Handle<UITerraformingBiome>> rows_;
};

}  // namespace Kelvarin::UI
