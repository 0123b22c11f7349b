#pragma once
// The window of one of the user's cities: its banner and yields, what it builds, the
// production list (build, buy, demolish), the focus, the worked cells and the cells it
// may buy, its trade routes and spies, the gold breakdown, the happiness gauge, and the
// rename, raze, previous and next controls. Every change goes through the orders
// (`world/Orders.h`); the numbers and texts come from `CityTexts`.
//
// The production list has one row per building and unit type of the rules, made on the
// first opening and only shown, hidden and rewritten afterwards, whatever city is shown.
#include <optional>
#include <vector>

#include "engine/Handle.h"
#include "model/enums/CityEnums.h"
#include "ui/common/UIScreen.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class Image;
class Text;
}  // namespace Kelvarin::Engine::Ui
namespace Kelvarin::Game {
struct BuildingType;
struct UnitType;
}  // namespace Kelvarin::Game
namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::UI {

class UIButtonUp;
class UICity;
class UIInputBox;
class UIMessageBox;
class CustomScrollRect;

// One row of the production list: a building type or a unit type.
class UIProductionRow : public Engine::Component {
 public:
  const Game::BuildingType* building = nullptr;
  const Game::UnitType* unit = nullptr;
  Engine::Handle<UIButtonUp> btn;
  Engine::Handle<Engine::Ui::Text> txtName, txtTime, txtDetail;
  Engine::Handle<Engine::Ui::Image> imgTimeGold;

  // The type's fixed texts (name, upkeep or strength).
  void Init(UICity& panel);
  // The turns (or price) and whether the row can be tapped.
  void Refresh(const std::string& time, bool enabled);

 private:
  Engine::Handle<UICity> panel_;
};

// One marker over a map cell while the panel is open: a cell of the territory (worked or
// not), a cell the city may buy, or a cell a floating city may move to; it shows the
// cell's yields and, to buy, its price. A small canvas of its own standing over the cell,
// turned to the camera.
class UICellMarker : public Engine::Component {
 public:
  enum class Style { AutomaticWorking, CustomWorking, Buy, MoveFloatingCity };
  // Map units per canvas unit, and the height over the cell's ground.
  static constexpr float kScale = 0.16f;
  static constexpr float kLift = 7.0f;

  Engine::Handle<Hex::HexCell> cell;
  Style style = Style::AutomaticWorking;
  bool isWorking = false;
  int price = 0;
  // The tappable face (the layout's marker) and the yield icons, made on demand and reused.
  Engine::ObjectHandle face;
  std::vector<Engine::Handle<Engine::Ui::Image>> icons;

  // Stands over the cell.
  void Place();

 protected:
  void OnUpdate() override;
};

class UICity : public UIScreen, public Game::CityPanelSlot {
 public:
  static UICity* Current() { return current_.Get(); }

  // Opens on one of the user's cities; nothing for another player's city, during the end
  // of a turn or while a fight plays.
  void Show(Game::City& city) override { Show(city, false, false); }
  void Show(Game::City& city, bool center, bool openProduction);
  void Hide() override;
  bool IsShown() const override { return UIScreen::IsShown(); }
  bool OnBack() override {
    Hide();
    return true;
  }
  Game::City* ShownCity() const override;

  void RefreshCityInfo();
  void UpdateProduction();
  void ShowBuildProduction();
  void ShowBuyProduction();
  // In buy mode, the rows the user cannot pay for now are disabled.
  void RefreshBuyRows();
  void ShowHomeProduction();
  void ShowHideObsoleteUnits();
  void ShowHideProduction();
  void ShowHideManage();
  void ShowHideTrades();
  void ShowHideCityCosts();
  void ShowHideBuyingTerrains();
  void SetManage(Game::CityManageEnum value);
  void SelectNextCity() { SelectCity(+1); }
  void SelectPrevCity() { SelectCity(-1); }
  void AskToRename();
  void AskRazeCity();

  // A tap on a production row, by the list's mode.
  void RowTapped(UIProductionRow& row);
  void ShowInfo(const UIProductionRow& row);
  // A tap on a cell marker, by its style.
  void MarkerTapped(UICellMarker& marker);

  Game::UICityProductionModeEnum Mode() const { return mode_; }
  bool BuyMarkersShown() const { return buyVisible_; }
  const std::vector<Engine::Handle<UIProductionRow>>& BuildingRows() const { return buildingRows_; }
  const std::vector<Engine::Handle<UIProductionRow>>& UnitRows() const { return unitRows_; }
  const std::vector<Engine::Handle<UICellMarker>>& Markers() const { return markers_; }
  CustomScrollRect* ProductionScroll() const { return scroll_.Get(); }

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;
  // The buy rows follow the user's gold however it changes.
  void OnUpdate() override;

 private:
  // The user's gold the buy rows were last set for.
  std::optional<int> buyRowsGold_;
  // The next (+1) or previous (-1) of the owner's cities the user sees, shown.
  void SelectCity(int direction);
  void InitProduction();
  void ListToTop();
  void ShowMarkers();
  UICellMarker* NextMarker(std::size_t& used);
  void SetUpMarker(UICellMarker& m, Hex::HexCell& cell, UICellMarker::Style style, bool working, bool visible);
  void HideMarkers();
  void RefreshFocusImages();
  void RefreshHappiness();
  void RefreshCosts();
  void RefreshTrades();
  void ShowPanel(Engine::Object* panel, bool on);
  bool PanelOpen(Engine::Object* panel) const;
  bool UserCity() const;
  void ShowMessage(const std::string& title, const std::string& text, float seconds);
  UIInputBox* InputBox();
  UIMessageBox* MessageBox();

  static inline Engine::Handle<UICity> current_;
  Engine::Handle<Game::City> city_;
  Game::UICityProductionModeEnum mode_ = Game::UICityProductionModeEnum::Construction;
  bool showObsoleteUnits_ = false;
  bool buyVisible_ = false;
  std::vector<Engine::Handle<UIProductionRow>> buildingRows_, unitRows_;
  std::vector<Engine::Handle<UICellMarker>> markers_;
  Engine::Handle<UIInputBox> inputBox_;
  Engine::Handle<UIMessageBox> messageBox_;

  // Bound parts of the layout.
  Engine::Handle<Engine::Ui::Text> txtName_, txtSize_, txtFood_, txtProduction_, txtSearch_, txtCulture_, txtGold_,
      txtHP_, txtShield_, txtGrowth_, txtExpansion_, txtConstruction_, txtConstructionTurns_, txtMood_, txtRoutes_,
      txtSpies_, txtInfoName_, txtInfoBody_;
  Engine::Handle<Engine::Ui::Text> txtCosts_[6];
  Engine::Handle<Engine::Ui::Image> imgBanner_, imgMood_, imgArrow_;
  Engine::ObjectHandle panelInfo_, panelProduction_, panelManage_, panelTrades_, panelCosts_, popup_;
  Engine::ObjectHandle productionList_, buildingsHeader_, unitsHeader_;
  // The markers stand on the map, under a root of their own outside the panel's canvas.
  Engine::ObjectHandle markersRoot_;
  Engine::Handle<Engine::Ui::Image> manageImages_[6];
  Engine::Handle<CustomScrollRect> scroll_;
  RowTemplate buildingRow_, unitRow_, markerTemplate_;
};

}  // namespace Kelvarin::UI
