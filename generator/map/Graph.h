#pragma once

#include <cstdint>
#include <deque>
#include <memory_resource>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "generator/Random.h"
#include "model/enums/MapEnums.h"
#include "generator/Voronoi.h"
#include "generator/map/IslandShape.h"

namespace Kelvarin::Shared::Hex::Generator::Map {

using Kelvarin::Hex::HexBiomeEnum;
using Kelvarin::Hex::HexIslandShapeEnum;

struct Center;
struct Corner;
struct Edge;

// One polygon of the graph: the region of one sample point, so one hex cell.
struct Center {
  int index = 0;
  Point point;
  bool water = false;   // ocean or lake
  bool ocean = false;   // reaches the border through water
  bool coast = false;   // has an ocean neighbour and a land neighbour
  bool border = false;  // touches the box edge
  HexBiomeEnum biome = HexBiomeEnum::Ocean;
  float elevation = 0;
  float moisture = 0;
  std::pmr::vector<Center*> neighbors;
  std::pmr::vector<Edge*> borders;
  std::pmr::vector<Corner*> corners;

  // The lists take their memory from `memory`, the graph's own store.
  explicit Center(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : neighbors(memory), borders(memory), corners(memory) {}
};

// One Voronoi vertex.
struct Corner {
  int index = 0;
  Point point;
  bool ocean = false;
  bool water = false;
  bool coast = false;
  bool border = false;  // on x = 0, y = 0, x = Width or y = Height
  float elevation = 0;
  float moisture = 0;
  std::pmr::vector<Center*> touches;
  std::pmr::vector<Edge*> protrudes;
  std::pmr::vector<Corner*> adjacent;
  int river = 0;
  Corner* downslope = nullptr;  // lowest adjacent corner, itself when none is lower or equal
  Corner* watershed = nullptr;
  int watershed_size = 0;

  explicit Corner(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : touches(memory), protrudes(memory), adjacent(memory) {}
};

// One Voronoi edge with its dual: d0 and d1 are the polygons it separates, v0 and v1 its
// ends inside the box. Any of them may be missing.
struct Edge {
  int index = 0;
  Center* d0 = nullptr;
  Center* d1 = nullptr;
  Corner* v0 = nullptr;
  Corner* v1 = nullptr;
  std::optional<Point> midpoint;  // only when both ends exist
  int river = 0;
};

// The land, water, elevation and moisture of one island, built completely by the
// constructor from the island's sample points and their Voronoi diagram. Polygons,
// corners and edges point at each other, so a graph is neither copied nor moved.
class Graph {
 public:
  Graph(std::span<const Point> points, const Kelvarin::Hex::Generator::Voronoi& voronoi, int width, int height,
        float lakeThreshold, HexIslandSizeEnum mapSize, std::uint32_t seed, HexIslandShapeEnum islandShape,
        float tile_size, float islandFactor);
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Corners that are neither ocean nor coast, in corner order.
  std::vector<Corner*> LandCorners();
  // The first edge leaving q that ends at s, or null.
  static Edge* lookupEdgeFromCorner(const Corner* q, const Corner* s);


 private:
  // The polygons' and corners' lists live here, and go with the graph in one piece: an
  // island has thousands of them, and an allocation for each cost more than the rest
  // of building them.
  std::pmr::monotonic_buffer_resource memory_;

 public:
  std::deque<Center> centers;
  std::deque<Corner> corners;
  std::deque<Edge> edges;
  int Width = 0;
  int Height = 0;
  HexIslandSizeEnum _mapSize;
  float _tile_size;
  float _islandFactor;
  int _width;  // side of the size class's square of points

 private:
  void BuildGraph(std::span<const Point> points, const Kelvarin::Hex::Generator::Voronoi& voronoi);
  Corner* MakeCorner(const std::optional<Point>& point);
  void AssignCornerElevations();
  void AssignOceanCoastAndLand(float lakeThreshold);
  void RedistributeElevations();
  void AssignPolygonElevations();
  void CalculateDownslopes();
  void CalculateWatersheds();
  void CreateRivers();
  void AssignCornerMoisture();
  void RedistributeMoisture();
  void AssignPolygonMoisture();

  Kelvarin::Shared::Utils::Random rnd;
  ShapePredicate inside;
  // Corners by the integer part of their x, each list in creation order: a bucket per
  // key across the box, a hash map for any key beyond it.
  std::pmr::vector<Corner*>* CornersAtKey(int key, bool create);
  std::pmr::vector<std::pmr::vector<Corner*>> _cornerBuckets{&memory_};
  std::unordered_map<int, std::pmr::vector<Corner*>> _cornerOverflow;
};

}  // namespace Kelvarin::Shared::Hex::Generator::Map
