#pragma once
// The list of the user's cities: one row per city with its size, name, hit points,
// defence, turns to grow and to expand, and what it builds. A row listens for its city:
// the city's setters mark it stale and it redraws once in that frame; a tap on a row
// opens the city panel. The column buttons sort the rows.
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "model/cities/CitySlots.h"
#include "ui/common/UIScreen.h"
#include "world/CityListSlots.h"
#include "world/ScreenSlots.h"

namespace Kelvarin::Engine::Ui {
class Text;
}

namespace Kelvarin::UI {

class UICities;

// One row: the city's texts.
class UICityInList : public Engine::Component {
 public:
  Engine::Handle<Game::City> city;
  Engine::Handle<Engine::Ui::Text> txtSize, txtName, txtHP, txtDefense, txtGrowth, txtExpand, txtTurns,
      txtConstruction;
  void Init(Game::City& c, UICities& list);
  void Refresh();
  void MoveTo();

 private:
  Engine::Handle<UICities> list_;
};

// What a row shows, from the city alone.
struct CityRowTexts {
  std::string size, name, hp, defense, growth, expand, turns, construction;
};
CityRowTexts RowTexts(const Game::City& city);

// The orders the column buttons sort by.
enum class CitySort { Founded, Size, Name, Construction };
// The cities in that order (size: largest first; construction: fewest turns first,
// nothing last); equal ones keep their given order.
std::vector<Game::City*> SortedCities(std::vector<Game::City*> cities, CitySort by);

class UICities : public UIScreen, public Game::CitiesListSlot, public Game::CityListRowsSlot {
 public:
  static UICities* Current() { return current_.Get(); }
  void Show() override;
  void Hide() override { UIScreen::Hide(); }
  bool IsShown() const override { return UIScreen::IsShown(); }

  // A row for a city that has none (a second call for the same city adds nothing).
  void AddCity(Game::City& city) override;
  void RemoveCity(Game::City& city) override;
  // The rows again for the player's cities, in the player's order.
  void Reset(Game::Player& player);
  void SortBy(CitySort by);
  const std::vector<Engine::Handle<UICityInList>>& Rows() const { return rows_; }
  // The row of that city, none while it has none.
  UICityInList* RowOf(const Game::City& city) const;

  void Bind(Bindings& b) override;

 protected:
  void OnDestroy() override;

 private:
  // Rows for the user's cities that have none, and none for cities gone or lost.
  void Reconcile();
  static inline Engine::Handle<UICities> current_;
  std::vector<Engine::Handle<UICityInList>> rows_;
  Engine::ObjectHandle content_;
  RowTemplate rowTemplate_;
};

}  // namespace Kelvarin::UI
