#pragma once

// The drawn terrain chunk: the map's HexGridChunk with its seven mesh layers (terrain,
// rivers, three road kinds, water shore, estuaries) and its feature manager. Registered
// as the scene's "HexGridChunk" template, so the grid makes these without knowing them.
//
// Geometry is built in the grid's space (the chunk sits at the grid's origin). Every
// point of a connection or a corner is placed from the building cell's own edge, so at
// the east-west seam the last column's eastward strips are drawn just east of it at the
// heights of the first column; the water shore does the same (it places a neighbour
// across the seam beside the cell, not on the far side of the map), so the two agree.

#include <memory>

#include "engine/Color.h"
#include "engine/Handle.h"
#include "model/hex/HexCoordinates.h"
#include "model/hex/HexGridChunk.h"
#include "render/EdgeVertices.h"
#include "render/HexFeatureManager.h"
#include "render/HexMapMaterials.h"
#include "render/HexMesh.h"

namespace Kelvarin::Engine {
class Engine;
}

namespace Kelvarin::Hex {

class HexCell;

// How much of its ground a chunk draws. Coarse is for a camera so far out that a cell is a
// few pixels across: every edge without a river keeps only its ends and middle (EdgeStep).
enum class ChunkForm : unsigned char { Full, Coarse };

class TerrainChunk : public HexGridChunk {
 public:
  static constexpr Engine::Color color1{1, 0, 0, 1};
  static constexpr Engine::Color color2{0, 1, 0, 1};
  static constexpr Engine::Color color3{0, 0, 1, 1};

  // Without materials (headless tests) the layers are built but draw with none.
  explicit TerrainChunk(std::shared_ptr<const HexMapMaterials> materials = nullptr, bool withWaterShore = true)
      : materials_(std::move(materials)), withWaterShore_(withWaterShore) {}

  Engine::Handle<HexMesh> terrain, rivers, roads, railroads, magneticRoads, estuaries, waterShore;
  Engine::Handle<HexFeatureManager> features;

  // Whether edges that hide their points are built with fewer of them (EdgeStep); off only
  // where the full form is wanted to compare against. Chunks pick it up when rebuilt.
  static inline bool smoothFlatEdges = true;

  void Clear(bool withMesh);
  // Rebuilds now; what the late phase runs once per frame for a marked chunk.
  void Rebuild() { Triangulate(); }
  std::size_t Rebuilds() const { return rebuilds_; }

  ChunkForm Form() const { return form_; }
  // The form of the next rebuild; a change marks the chunk for one.
  void SetForm(ChunkForm form);
  // Whether the chunk waits for its rebuild of this frame's late phase.
  bool Marked() const { return Enabled(); }

  // Registers the "HexGridChunk" template of a drawn map with these materials, and the
  // bridge model.
  static void RegisterTemplates(Engine::Engine& engine, std::shared_ptr<const HexMapMaterials> materials);

 protected:
  void OnCreate() override;
  void Triangulate() override;

 private:
  Engine::Handle<HexMesh> MakeLayer(const char* name, HexMeshChannels channels,
                                    const std::shared_ptr<Engine::Material>& material);

  void Triangulate(HexCell& cell);
  void Triangulate(HexDirection direction, HexCell& cell);
  void TriangulateOpenSea(HexCell& cell);
  void TriangulateWithoutRiver(HexDirection direction, HexCell& cell, Engine::Vec3 center, EdgeVertices e);
  // Step: every point of the edge (1), its ends and middle (2) or its ends (4); see EdgeStep.
  void TriangulateEdgeFan(Engine::Vec3 center, EdgeVertices edge, float type, int step = 1);
  void TriangulateEdgeStrip(EdgeVertices e1, Engine::Color c1, float type1, EdgeVertices e2, Engine::Color c2,
                            float type2, bool hasRoad = false, bool hasRailRoad = false,
                            bool hasMagneticRoad = false, int step = 1);

  // Connections, corners and terraces.
  void TriangulateConnection(HexDirection direction, HexCell& cell, EdgeVertices e1);
  void TriangulateEdgeTerraces(EdgeVertices begin, HexCell& beginCell, EdgeVertices end, HexCell& endCell,
                               bool hasRoad, bool hasRailRoad, bool hasMagneticRoad, int step);
  void TriangulateCorner(Engine::Vec3 bottom, HexCell& bottomCell, Engine::Vec3 left, HexCell& leftCell,
                         Engine::Vec3 right, HexCell& rightCell);
  void TriangulateCornerTerraces(Engine::Vec3 begin, HexCell& beginCell, Engine::Vec3 left, HexCell& leftCell,
                                 Engine::Vec3 right, HexCell& rightCell);
  void TriangulateCornerTerracesCliff(Engine::Vec3 begin, HexCell& beginCell, Engine::Vec3 left,
                                      HexCell& leftCell, Engine::Vec3 right, HexCell& rightCell);
  void TriangulateCornerCliffTerraces(Engine::Vec3 begin, HexCell& beginCell, Engine::Vec3 left,
                                      HexCell& leftCell, Engine::Vec3 right, HexCell& rightCell);
  void TriangulateCornerBoundarySide(Engine::Vec3 left, HexCell& leftCell, Engine::Vec3 right,
                                     HexCell& rightCell, Engine::Vec3 boundary, Engine::Color boundaryColor,
                                     Engine::Vec3 types);
  void TriangulateBoundaryTriangle(Engine::Vec3 begin, Engine::Color beginColor, Engine::Vec3 left,
                                   Engine::Color leftColor, Engine::Vec3 boundary, Engine::Color boundaryColor,
                                   Engine::Vec3 types);

  // Rivers and water.
  void TriangulateWithRiverBeginOrEnd(HexDirection direction, HexCell& cell, Engine::Vec3 center, EdgeVertices e);
  void TriangulateWithRiver(HexDirection direction, HexCell& cell, Engine::Vec3 center, EdgeVertices e);
  void TriangulateAdjacentToRiver(HexDirection direction, HexCell& cell, Engine::Vec3 center, EdgeVertices e,
                                  int step);
  void TriangulateRiverQuad(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4, float y, float v,
                            bool reversed) {
    TriangulateRiverQuad(v1, v2, v3, v4, y, y, v, reversed);
  }
  void TriangulateRiverQuad(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4, float y1,
                            float y2, float v, bool reversed);
  void TriangulateWaterfallInWater(Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4, float y1,
                                   float y2, float waterY);
  void TriangulateWater(HexDirection direction, HexCell& cell, Engine::Vec3 center);
  void TriangulateWaterShore(HexDirection direction, HexCell& cell, HexCell& neighbor, Engine::Vec3 center);
  void TriangulateEstuary(EdgeVertices e1, EdgeVertices e2, bool incomingRiver);

  // Roads; the three kinds share one geometry and differ in the layer drawn into.
  Engine::Vec2 GetRoadInterpolators(HexDirection direction, const HexCell& cell) const;
  void TriangulateRoad(HexMesh& mesh, Engine::Vec3 center, Engine::Vec3 mL, Engine::Vec3 mR, EdgeVertices e,
                       bool hasRoadThroughCellEdge);
  void TriangulateRoadEdge(HexMesh& mesh, Engine::Vec3 center, Engine::Vec3 mL, Engine::Vec3 mR);
  void TriangulateRoadSegment(HexMesh& mesh, Engine::Vec3 v1, Engine::Vec3 v2, Engine::Vec3 v3, Engine::Vec3 v4,
                              Engine::Vec3 v5, Engine::Vec3 v6);
  void TriangulateRoadAdjacentToRiver(HexDirection direction, HexCell& cell, Engine::Vec3 center, EdgeVertices e);
  // The layer of a road kind (1 road, 2 railroad, 3 magnetic road), or nullptr.
  HexMesh* RoadLayer(int kind) const;

  std::shared_ptr<const HexMapMaterials> materials_;
  bool withWaterShore_;
  std::size_t rebuilds_ = 0;
  ChunkForm form_ = ChunkForm::Full;
};

// The stride through the five points of a cell's edge towards d when it is built: 1 every
// point; 2 (one height, one ground, no river on either cell) ends and middle; 4 (two
// sea cells of one height, whose floor the water hides) the ends alone. A chunk of the
// coarse form builds the edges inside it without a river through them at stride 2 at
// least; an edge between two chunks keeps the full form's stride, whatever the forms.
int EdgeStep(const HexCell& cell, HexDirection d, ChunkForm form = ChunkForm::Full);

// Whether a cell is drawn as one hexagon of hidden sea floor: every edge of stride 4.
bool OpenSea(const HexCell& cell);

// The kind number of a cell's roads (0 when it has no road kind).
int RoadKind(const HexCell& cell);

}  // namespace Kelvarin::Hex
