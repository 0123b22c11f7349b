#pragma once

// The borders of the players' territories on the map: one closed ribbon around every
// connected region of one player's city cells, in the player's territory colour, and one
// zone outline other panels use to mark target cells. Outlines are traced on a graph of
// inset cell corners built once per grid (`HexVertex`) and kept in step by the world as
// cities are founded, grow, change hands or are razed; only the outlines a change touches
// are traced again.
//
// Outlines are referred to by a number of their own: an outline taken in by a later pass
// is no longer a key of the outline table, and every stale reference to it (from a cell,
// from a city's group) then counts as no outline.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/SplineOutline.h"
#include "world/MapPanelSlots.h"
#include "world/WindowSlots.h"

namespace Kelvarin::Game {
class City;
class Player;
}  // namespace Kelvarin::Game

namespace Kelvarin::Hex {

class HexCell;
class HexGrid;

// One inset corner of one cell. Neighbours in the graph are named by cell index and
// corner (0 north, then clockwise), so the graph holds no pointers between cells.
class HexVertex {
 public:
  HexVertex(float x, float y, float z, int parent, int corner);

  Engine::Vec3 position;  // each coordinate rounded to two decimals
  int parent = -1;        // the cell's index
  int corner = 0;
  // The inset vertex of a neighbouring cell at the same hex corner, or none (-1).
  int outsideCell = -1;
  int outsideCorner = 0;

  bool IsEqualTo2(const HexVertex& o) const { return position.x == o.position.x && position.z == o.position.z; }
  bool IsEqualTo3(const HexVertex& o) const { return position == o.position; }
};

// The territory colour of a player colour: red, green and blue below 1 halved, alpha 0.7.
Engine::Color TerritoryColor(Engine::Color playerColor);

class UITerritories : public Engine::Component, public Game::WorldOutlinesSlot, public Game::TerritoryZoneSlot {
 public:
  // How far inside the cell border outlines run, and the ribbon's width there.
  float offset = 1.5f;
  float outlineWidth = 1.2f;
  // Height of territory outlines over the map's zero plane; the zone lies 0.5 higher.
  float lift = 2.2f;

  // ---- tracing (on the grid the outlines were built for) ----
  // Builds the vertex graph of the whole grid, once.
  void InitOutlines() override;
  // The outer border of the connected part of `cells` that holds its topmost, easternmost
  // cell, clockwise from above; empty without a graph.
  std::vector<const HexVertex*> GetTerritory(const std::vector<HexCell*>& cells) const;
  // The same as points (x, z, 0) of the ribbon's drawing plane.
  std::vector<Engine::Vec3> GetTerritoryPoints(const std::vector<HexCell*>& cells) const;

  // ---- upkeep ----
  void NewTerritory(Game::City& city) override;
  void UpdateTerritory(Game::City& city) override;
  void RemoveTerritory(Game::City& city) override;
  void ShowZone(const Game::CellList& cells, Engine::Color color) override;
  void HideZone() override;
  void Clear() override;

  // ---- what is drawn, for tests and the minimap ----
  struct OutlineView {
    int id = 0;
    std::vector<int> cells;  // cell indices
    Engine::Color color;
    Engine::Handle<Engine::SplineOutline> ribbon;
  };
  std::vector<OutlineView> Outlines() const;
  // The outline around a cell, 0 for none (or one since taken in).
  int CellOutline(int cellIndex) const;
  // The outlines of the city's group; nullopt when the city has no entry.
  std::optional<std::vector<int>> CityOutlines(int cityId) const;
  const Engine::Handle<Engine::SplineOutline>& Zone() const { return zone_; }
  static UITerritories* Instance() { return instance_.Get(); }

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnLateUpdate() override;

 private:
  struct Outline {
    std::vector<int> cells;
    Engine::Handle<Engine::SplineOutline> ribbon;
  };
  using OutlineList = std::shared_ptr<std::vector<int>>;
  using CityList = std::shared_ptr<std::vector<int>>;

  HexGrid* Grid() const;
  HexCell* CellAt(int index) const;
  std::size_t CellCount() const;
  const HexVertex* Vertex(int cell, int corner) const;
  bool Present(int outline) const { return outline != 0 && outlines_.contains(outline); }
  std::vector<int> TouchingOutlines(Game::City& city) const;
  void RemoveOutline(int outline);
  void DrawGroup(const Game::Player& player, const std::vector<HexCell*>& kept);
  void DrawCitiesAgain(const std::vector<Game::City*>& cities);
  Engine::Handle<Engine::SplineOutline> MakeOutline(Engine::Color color);
  void SetOutlinePoints(Engine::SplineOutline& outline, const std::vector<Engine::Vec3>& points);

  // Marks by cell or vertex index, cleared in O(1) by moving to the next stamp: the
  // tracing runs on every border change, over regions of hundreds of cells.
  struct Marks {
    std::vector<std::uint32_t> at;
    std::uint32_t stamp = 0;
    void Next(std::size_t size);
    bool Has(std::size_t i) const { return i < at.size() && at[i] == stamp; }
    // Marks i; false when it already was.
    bool Set(std::size_t i);
    void Unset(std::size_t i) {
      if (i < at.size()) at[i] = 0;
    }
  };

  bool graphBuilt_ = false;
  std::shared_ptr<std::vector<HexVertex>> graph_;
  mutable Marks traceCells_, traceVertices_;
  Marks unitedCells_, regionCells_;
  int nextId_ = 1;
  std::map<int, Outline> outlines_;
  std::unordered_map<int, int> cellOutlines_;
  std::unordered_map<int, OutlineList> cityOutlines_;
  std::unordered_map<int, CityList> outlineCities_;
  Engine::Handle<Engine::SplineOutline> zone_;
  static inline Engine::Handle<UITerritories> instance_;
};

}  // namespace Kelvarin::Hex
