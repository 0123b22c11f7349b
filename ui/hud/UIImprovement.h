#pragma once
// The improvement chooser: one row per terrain improvement the worker's cell offers (with
// the resource's bonuses) and one per road kind; a row sets the worker to that work
// through `world/Orders.h`.
#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "model/units/Unit.h"
#include "ui/common/UIScreen.h"
#include "ui/hud/ChooserFigures.h"
#include "world/UnitChooserSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui

namespace Kelvarin::UI {

class UIImprovementType : public Engine::Component {
 public:
  void Init(std::shared_ptr<Game::TerrainImprovementType> improvement, Game::Unit& unit);
  void Init(const Game::UrbanImprovementType& road, Game::Unit& unit);
  // Gives the order and closes the chooser.
  void Select();
  const Game::TerrainImprovementType* Improvement() const { return improvement_.get(); }
  const Game::UrbanImprovementType* Road() const { return urban_; }

  Engine::Handle<Engine::Ui::Image> imgIcon;
  Engine::Handle<Engine::Ui::Text> txtName, txtFood, txtProduction, txtGold;
  Engine::ObjectHandle imgFood, imgProduction, imgGold;

 private:
  void Fill(const ImprovementTexts& t);

  Engine::Handle<Game::Unit> unit_;
  std::shared_ptr<Game::TerrainImprovementType> improvement_;
  const Game::UrbanImprovementType* urban_ = nullptr;  // a record of the installed rules
};

class UIImprovement : public UIScreen, public Game::ImprovementChooserSlot {
 public:
  using UIScreen::Show;
  void Show(const std::vector<std::shared_ptr<Game::TerrainImprovementType>>& improvements,
            const std::vector<const Game::UrbanImprovementType*>& roads, Game::Unit& unit) override;
  const std::vector<Engine::Handle<UIImprovementType>>& Rows() const { return rows_; }

  void Bind(Bindings& b) override;

 protected:
  // Closed with the other windows as an end of turn starts.
  void OnUpdate() override;

 private:
  void ClearImprovements();
  UIImprovementType* AddRow(Engine::Object& grid);

  Engine::ObjectHandle grid_;
  RowTemplate improvementTemplate_;
  std::vector<Engine::Handle<UIImprovementType>> rows_;
};

}  // namespace Kelvarin::UI
