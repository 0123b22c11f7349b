/*
 * Builds the meshes of one chunk of hex cells: ground, rivers, three kinds of road, shores and
 * estuaries, and tells the feature manager where things may stand. A rebuild clears every layer,
 * lets each cell add its six sectors, and then applies the layers. A cell also builds the strips
 * and corners it shares with neighbours, but only in some directions, so that each is made once.
 * Neighbouring pieces are computed separately and must arrive at the same points, so edge steps,
 * shifted centres and noise have to agree on both sides of every joint.
 */
#include "render/TerrainChunk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "model/hex/HexCell.h"
#include "model/rules/Records.h"
#include "render/CellLabels.h"

namespace Kelvarin::Hex {

using Engine::Color;
using Engine::Vec2;
using Engine::Vec3;
using namespace HexDirectionExtensions;

namespace {

float Type(const HexCell& cell) { return static_cast<float>(cell.terrainTypeIndex); }

// A neighbour's centre as the building cell sees it: its own position, except across the
// east-west seam, where it is placed beside the cell (at its own height) so that the
// water shore meets the connections, which are built from the cell's side too.
Vec3 NeighborCenter(const HexCell& cell, HexDirection d, const HexCell& neighbor) {
  Vec3 p = neighbor.Position();
  // Direct neighbours are at most one column apart, so a wider gap means the pair spans the seam:
  // on a map of 80 columns, cells 0 and 79 differ by 79.
  if (std::abs(neighbor.xPos - cell.xPos) <= 1) return p;
  const auto i = static_cast<std::size_t>(d);
  // The two corners of an edge add up to the vector from this centre to the neighbour's. The last
  // direction reads corners[6], so the table has to repeat its first corner at the end.
  Vec3 beside = cell.Position() + HexMetrics::corners[i] + HexMetrics::corners[i + 1];
  beside.y = p.y;
  return beside;
}

}  // namespace

// Across an edge between two cells of one height and one ground, with no river on either,
// the fans and the strip lie in one plane of one texture: the noise of the edge's middle
// points shapes nothing that shows, so both sides leave out the second and fourth. Between
// two sea cells of one height the sea floor lies under the opaque water, ground blend and
// all, so only the edge's ends are kept. Both cells ask the same question of the edge, so
// their fans and the strip share every point and nothing cracks (nor lets a pick through).
// A map border keeps all its points: there the noisy outline is what the player sees.
//
// Zoomed out, a cell is a few pixels across and the wiggle of the middle points is lost
// in them, so a coarse chunk leaves them out of every edge inside it that no river
// crosses (the river's bed is the middle point). The two chunks along a boundary may
// have different forms while a zoom's rebuilds are spread over frames, and either builds
// its side of the edge (the strip is the western chunk's): so a boundary keeps the full
// form's points, and any mix of forms meets without a crack, the seam copies included.
int EdgeStep(const HexCell& cell, HexDirection d, ChunkForm form) {
  const HexCell* n = cell.GetNeighbor(d);
  // The result is the stride through the five edge points: 1 keeps all, 2 keeps v1, v3 and v5, and
  // 4 keeps only v1 and v5.
  if (!n) return 1;
  int step = 1;
  if (TerrainChunk::smoothFlatEdges && n->elevation == cell.elevation && !cell.HasRiver() && !n->HasRiver()) {
    if (cell.IsUnderwater() && n->IsUnderwater())
      step = 4;
    else if (n->terrainTypeIndex == cell.terrainTypeIndex)
      step = 2;
  }
  // Taking the larger value lets the coarse form raise a 1 to 2 without undoing the 4 of a sea
  // edge.
  if (form == ChunkForm::Coarse && n->chunk == cell.chunk && !cell.HasRiverThroughEdge(d)) step = std::max(step, 2);
  return step;
}

// A sea cell whose every edge keeps only its ends (EdgeStep 4): all around it lies the same
// hidden floor, so it is drawn as one hexagon reaching halfway across its strips, and the
// strips and corners it shares with cells like it are left out. Where it meets any other
// cell the strip and corner are built as before, overlapping the hexagon under the water
// rather than leaving a gap a pick could fall through.
bool OpenSea(const HexCell& cell) {
  // The form of the chunk cannot matter here, because a step of 4 comes only from the sea test. A
  // sea cell on the map border never qualifies, since a missing neighbour gives 1.
  for (int d = 0; d < kHexDirectionCount; ++d)
    if (EdgeStep(cell, static_cast<HexDirection>(d)) != 4) return false;
  return true;
}

// Gives 0 for a cell without an urban type. RoadLayer reads 1 as road, 2 as railroad and 3 as
// magnetic road.
int RoadKind(const HexCell& cell) {
  const Game::UrbanImprovementType* kind = cell.urbanType();
  return kind ? static_cast<int>(kind->type) : 0;
}

// The templates hold shared pointers to the materials and to the deck, which keeps both alive as
// long as the templates are. Every bridge shares the one deck mesh.
void TerrainChunk::RegisterTemplates(Engine::Engine& engine, std::shared_ptr<const HexMapMaterials> materials) {
  engine.RegisterTemplate("HexGridChunk", [materials](Engine::Object& root) {
    root.AddComponent<TerrainChunk>(materials);
  });
  // A plank deck one unit wide, bridgeDesignLength long along its forward axis.
  auto deck = std::make_shared<Engine::Mesh>("Bridge");
  const float half = HexMetrics::bridgeDesignLength * 0.5f;
  deck->SetVertices({{-1.5f, 0.3f, -half}, {1.5f, 0.3f, -half}, {-1.5f, 0.3f, half}, {1.5f, 0.3f, half}});
  deck->SetIndices({0, 2, 1, 1, 2, 3});
  deck->RecalculateNormals();
  engine.RegisterTemplate("HexBridge", [deck, materials](Engine::Object& root) {
    root.AddComponent<Engine::MeshFilter>().SetSharedMesh(deck);
    auto& renderer = root.AddComponent<Engine::MeshRenderer>();
    if (materials) renderer.SetSharedMaterial(materials->bridge);
  });
}

// Makes one child object per layer. The channels chosen here are a contract with the builders
// below: after each triangle or quad they add one matching entry for every channel switched on.
Engine::Handle<HexMesh> TerrainChunk::MakeLayer(const char* name, HexMeshChannels channels,
                                                const std::shared_ptr<Engine::Material>& material) {
  Engine::Object& layer = GetEngine().CreateObject(name, &GetObject());
  layer.AddComponent<Engine::MeshFilter>();
  auto& renderer = layer.AddComponent<Engine::MeshRenderer>();
  if (material) renderer.SetSharedMaterial(material);
  return Engine::Handle<HexMesh>(layer.AddComponent<HexMesh>(channels));
}

void TerrainChunk::OnCreate() {
  HexGridChunk::OnCreate();
  if (Engine::Object* canvas = gridCanvas.Get()) LayGridCanvasFlat(*canvas);
  const HexMapMaterials* m = materials_.get();
  // Picks a material by member pointer and gives none when the chunk has no materials, so the
  // layers are built either way.
  auto mat = [m](std::shared_ptr<Engine::Material> HexMapMaterials::*which) {
    return m ? m->*which : nullptr;
  };
  // This is the only layer that asks for a collider, so neither water nor roads add one.
  terrain = MakeLayer("Terrain", {.useCollider = true, .useColors = true, .useTerrainTypes = true},
                      mat(&HexMapMaterials::terrain));
  rivers = MakeLayer("Rivers", {.useUVCoordinates = true}, mat(&HexMapMaterials::river));
  roads = MakeLayer("Roads", {.useUVCoordinates = true}, mat(&HexMapMaterials::road));
  railroads = MakeLayer("Railroads", {.useUVCoordinates = true}, mat(&HexMapMaterials::railroad));
  magneticRoads = MakeLayer("MagneticRoads", {.useUVCoordinates = true}, mat(&HexMapMaterials::magneticRoad));
  estuaries = MakeLayer("Estuaries", {.useUVCoordinates = true, .useUV2Coordinates = true},
                        mat(&HexMapMaterials::estuary));
  // Without a shore the handle stays empty, which is why Clear, Triangulate and the water step
  // test it before use.
  if (withWaterShore_)
    waterShore = MakeLayer("WaterShore", {.useUVCoordinates = true}, mat(&HexMapMaterials::waterShore));
  features = GetEngine().CreateObject("Features", &GetObject()).AddComponent<HexFeatureManager>();
}

void TerrainChunk::Clear(bool withMesh) {
  for (HexMesh* layer : {terrain.Get(), rivers.Get(), roads.Get(), railroads.Get(), magneticRoads.Get(),
                         estuaries.Get(), waterShore.Get()})
    if (layer) layer->Clear(withMesh);
  // Features are dropped only on a full clear; clearing without the mesh leaves them standing.
  if (withMesh)
    if (HexFeatureManager* f = features.Get()) f->Clear();
}

void TerrainChunk::SetForm(ChunkForm form) {
  // Asking for the current form again costs no rebuild. The new form is stored before the refresh
  // because the rebuild reads it.
  if (form == form_) return;
  form_ = form;
  Refresh();
}

// Rebuilds the whole chunk, as the layers have no per-cell parts. Each layer is applied once,
// after the last cell, when it holds everything the cells added.
void TerrainChunk::Triangulate() {
  ++rebuilds_;
  Clear(true);
  for (HexCell* cell : cells)
    if (cell) Triangulate(*cell);
  for (HexMesh* layer : {terrain.Get(), rivers.Get(), roads.Get(), railroads.Get(), magneticRoads.Get(),
                         waterShore.Get(), estuaries.Get()})
    if (layer) layer->Apply();
}

void TerrainChunk::Triangulate(HexCell& cell) {
  // An open sea cell needs nothing from the steps below: it has no river, its neighbours are all
  // under water so it has no shore, and features belong on land.
  if (OpenSea(cell)) {
    TriangulateOpenSea(cell);
    return;
  }
  for (int d = 0; d < kHexDirectionCount; ++d) Triangulate(static_cast<HexDirection>(d), cell);
  if (cell.IsUnderwater()) return;
  HexFeatureManager* f = features.Get();
  if (!f) return;
  // The centre gets an ordinary feature only when neither a river nor a road runs through it. A
  // special feature does not depend on that.
  if (!cell.HasRiver() && !cell.HasRoads()) f->AddFeature(cell, cell.Position());
  if (cell.IsSpecial()) f->AddSpecialFeature(cell, cell.Position());
}

void TerrainChunk::Triangulate(HexDirection d, HexCell& cell) {
  const Vec3 center = cell.Position();
  // The sector is the triangle from the cell's centre to one solid edge, and e holds five points
  // along that edge.
  EdgeVertices e(center + HexMetrics::GetFirstSolidCorner(d), center + HexMetrics::GetSecondSolidCorner(d));
  if (cell.HasRiver()) {
    if (cell.HasRiverThroughEdge(d)) {
      // Lowering the middle point cuts the channel. It happens before the connection is built,
      // because the strip takes its near side from e and continues the bed from there.
      e.v3.y = cell.StreamBedY();
      if (cell.HasRiverBeginOrEnd())
        TriangulateWithRiverBeginOrEnd(d, cell, center, e);
      else
        TriangulateWithRiver(d, cell, center, e);
    } else {
      TriangulateAdjacentToRiver(d, cell, center, e, EdgeStep(cell, d, form_));
    }
  } else {
    TriangulateWithoutRiver(d, cell, center, e);
    // One feature may stand at the middle of each sector, the mean of its three corners, unless a
    // road leaves through that edge.
    if (!cell.IsUnderwater() && !cell.HasRoadThroughEdge(d))
      if (HexFeatureManager* f = features.Get()) f->AddFeature(cell, (center + e.v1 + e.v5) * (1.0f / 3.0f));
  }
  // Both cells of an edge come through here, but only the one that sees the other in a direction
  // up to SE builds the strip. Dropping the test would build every strip twice.
  if (d <= HexDirection::SE) TriangulateConnection(d, cell, e);
  if (cell.IsUnderwater() && waterShore) TriangulateWater(d, cell, center);
}

void TerrainChunk::TriangulateOpenSea(HexCell& cell) {
  HexMesh& t = *terrain;
  const Vec3 center = cell.Position();
  const float type = Type(cell);
  // Four triangles fanned from corner 0 cover the hexagon: 0-1-2, 0-2-3, 0-3-4 and 0-4-5.
  for (int i = 1; i + 1 < kHexDirectionCount; ++i) {
    t.AddTriangle(center + HexMetrics::corners[0], center + HexMetrics::corners[static_cast<std::size_t>(i)],
                  center + HexMetrics::corners[static_cast<std::size_t>(i + 1)]);
    t.AddTriangleColor(color1);
    t.AddTriangleTerrainTypes({type, type, type});
  }
  // The connections are still visited, because strips and corners towards cells that are not open
  // sea must be built; those between open sea cells drop out inside.
  for (int d = 0; d <= static_cast<int>(HexDirection::SE); ++d) {
    const auto dir = static_cast<HexDirection>(d);
    TriangulateConnection(dir, cell,
                          EdgeVertices(center + HexMetrics::GetFirstSolidCorner(dir),
                                       center + HexMetrics::GetSecondSolidCorner(dir)));
  }
}

void TerrainChunk::TriangulateWithoutRiver(HexDirection d, HexCell& cell, Vec3 center, EdgeVertices e) {
  // The ground is laid first and in full; a road is an extra layer over it.
  TriangulateEdgeFan(center, e, Type(cell), EdgeStep(cell, d, form_));
  if (!cell.HasRoads()) return;
  // A cell with roads gets a road piece in every sector, even where none leaves, so that the
  // middle of the crossing is closed all round.
  const Vec2 interpolators = GetRoadInterpolators(d, cell);
  if (HexMesh* layer = RoadLayer(RoadKind(cell)))
    TriangulateRoad(*layer, center, Engine::Lerp(center, e.v1, interpolators.x),
                    Engine::Lerp(center, e.v5, interpolators.y), e, cell.HasRoadThroughEdge(d));
}

void TerrainChunk::TriangulateEdgeFan(Vec3 center, EdgeVertices edge, float type, int step) {
  HexMesh& t = *terrain;
  const Vec3 types{type, type, type};
  const Vec3 points[] = {edge.v1, edge.v2, edge.v3, edge.v4, edge.v5};
  // The step has to divide 4, or the second index would run past the fifth point. A step of 1
  // gives four triangles, 2 gives two and 4 gives one.
  for (int i = 0; i < 4; i += step) {
    t.AddTriangle(center, points[i], points[i + step]);
    t.AddTriangleColor(color1);
    t.AddTriangleTerrainTypes(types);
  }
}

void TerrainChunk::TriangulateEdgeStrip(EdgeVertices e1, Color c1, float type1, EdgeVertices e2, Color c2,
                                        float type2, bool hasRoad, bool hasRailRoad, bool hasMagneticRoad,
                                        int step) {
  HexMesh& t = *terrain;
  // Each vertex colour says how much of each listed ground type shows. A strip blends just two
  // cells, so the third entry merely repeats the first.
  const Vec3 types{type1, type2, type1};
  const Vec3 a[] = {e1.v1, e1.v2, e1.v3, e1.v4, e1.v5};
  const Vec3 b[] = {e2.v1, e2.v2, e2.v3, e2.v4, e2.v5};
  for (int i = 0; i < 4; i += step) {
    t.AddQuad(a[i], a[i + step], b[i], b[i + step]);
    t.AddQuadColor(c1, c2);
    t.AddQuadTerrainTypes(types);
  }
  if (!hasRoad) return;
  // The magnetic flag wins over the railroad one, and a road with neither flag goes to the plain
  // layer. The road uses v2, v3 and v4 whatever the step of the ground.
  HexMesh* layer = RoadLayer(hasMagneticRoad ? 3 : hasRailRoad ? 2 : 1);
  if (layer) TriangulateRoadSegment(*layer, e1.v2, e1.v3, e1.v4, e2.v2, e2.v3, e2.v4);
}

// ---- connections, corners and terraces ----

void TerrainChunk::TriangulateConnection(HexDirection d, HexCell& cell, EdgeVertices e1) {
  HexCell* n = cell.GetNeighbor(d);
  if (!n) return;
  // The far edge is found from this cell's own edge plus the bridge vector, never from the
  // neighbour's position, apart from its height. That keeps the strip short across the seam.
  Vec3 bridge = HexMetrics::GetBridge(d);
  bridge.y = n->Position().y - cell.Position().y;
  EdgeVertices e2(e1.v1 + bridge, e1.v5 + bridge);

  if (cell.HasRiverThroughEdge(d)) {
    // The far middle point drops to the neighbour's bed, so the two channels meet.
    e2.v3.y = n->StreamBedY();
    // Between two land cells the river is an ordinary quad. If one side is water and the land
    // stands above its level, a waterfall is built, with the points passed from the upper cell's
    // side. A river that enters water without such a drop gets no quad here; its mouth is left to
    // the estuary.
    if (!cell.IsUnderwater()) {
      if (!n->IsUnderwater()) {
        TriangulateRiverQuad(e1.v2, e1.v4, e2.v2, e2.v4, cell.RiverSurfaceY(), n->RiverSurfaceY(), 0.8f,
                             cell.HasIncomingRiver() && cell.IncomingRiver() == d);
      } else if (cell.elevation > n->waterLevel) {
        TriangulateWaterfallInWater(e1.v2, e1.v4, e2.v2, e2.v4, cell.RiverSurfaceY(), n->RiverSurfaceY(),
                                    n->WaterSurfaceY());
      }
    } else if (!n->IsUnderwater() && n->elevation > cell.waterLevel) {
      TriangulateWaterfallInWater(e2.v4, e2.v2, e1.v4, e1.v2, n->RiverSurfaceY(), cell.RiverSurfaceY(),
                                  cell.WaterSurfaceY());
    }
  }

  const bool hasRoad = cell.HasRoadThroughEdge(d);
  const int kind = RoadKind(cell);
  const bool hasRailRoad = hasRoad && kind == 2;
  const bool hasMagneticRoad = hasRoad && kind == 3;
  const bool open = OpenSea(cell);
  const int step = EdgeStep(cell, d, form_);
  // Two open sea cells have the same height, so they never take the slope branch, and their
  // hexagons already meet in the middle of the strip.
  if (cell.GetEdgeType(*n) == HexEdgeType::Slope)
    TriangulateEdgeTerraces(e1, cell, e2, *n, hasRoad, hasRailRoad, hasMagneticRoad, step);
  else if (!open || !OpenSea(*n))
    TriangulateEdgeStrip(e1, color1, Type(cell), e2, color2, Type(*n), hasRoad, hasRailRoad, hasMagneticRoad,
                         step);

  // Three cells meet at a corner. Building it only from the directions up to E gives each corner
  // exactly one builder.
  if (d > HexDirection::E) return;
  HexCell* m = cell.GetNeighbor(Next(d));
  if (!m || (open && OpenSea(*n) && OpenSea(*m))) return;
  Vec3 v5 = e1.v5 + HexMetrics::GetBridge(Next(d));
  v5.y = m->Position().y;
  // The lowest cell goes first and the other two follow in the same turning order, which keeps the
  // triangles facing up. With heights cell 2, n 1 and m 3, the call becomes n, m, cell.
  if (cell.elevation <= n->elevation) {
    if (cell.elevation <= m->elevation)
      TriangulateCorner(e1.v5, cell, e2.v5, *n, v5, *m);
    else
      TriangulateCorner(v5, *m, e1.v5, cell, e2.v5, *n);
  } else if (n->elevation <= m->elevation) {
    TriangulateCorner(e2.v5, *n, v5, *m, e1.v5, cell);
  } else {
    TriangulateCorner(v5, *m, e1.v5, cell, e2.v5, *n);
  }
}

void TerrainChunk::TriangulateEdgeTerraces(EdgeVertices begin, HexCell& beginCell, EdgeVertices end,
                                           HexCell& endCell, bool hasRoad, bool hasRailRoad,
                                           bool hasMagneticRoad, int step) {
  const float t1 = Type(beginCell), t2 = Type(endCell);
  // The first and last strips touch the real edges and the loop fills in between, making
  // terraceSteps strips in all. Were that 5, they would run begin-1, 1-2, 2-3, 3-4 and 4-end. The
  // ground types stay the same throughout; only the colours blend.
  EdgeVertices e2 = EdgeVertices::TerraceLerp(begin, end, 1);
  Color c2 = HexMetrics::TerraceLerp(color1, color2, 1);
  TriangulateEdgeStrip(begin, color1, t1, e2, c2, t2, hasRoad, hasRailRoad, hasMagneticRoad, step);
  for (int i = 2; i < HexMetrics::terraceSteps; ++i) {
    const EdgeVertices e1 = e2;
    const Color c1 = c2;
    e2 = EdgeVertices::TerraceLerp(begin, end, i);
    c2 = HexMetrics::TerraceLerp(color1, color2, i);
    TriangulateEdgeStrip(e1, c1, t1, e2, c2, t2, hasRoad, hasRailRoad, hasMagneticRoad, step);
  }
  TriangulateEdgeStrip(e2, c2, t1, end, color2, t2, hasRoad, hasRailRoad, hasMagneticRoad, step);
}

void TerrainChunk::TriangulateCorner(Vec3 bottom, HexCell& bottomCell, Vec3 left, HexCell& leftCell, Vec3 right,
                                     HexCell& rightCell) {
  const HexEdgeType leftEdge = bottomCell.GetEdgeType(leftCell);
  const HexEdgeType rightEdge = bottomCell.GetEdgeType(rightCell);
  // Corners are sorted by the edges at the lowest cell. Two slopes, or a slope and a flat edge,
  // give terraces that start from the cell whose height differs from the other two or lies between
  // slopes. A slope next to a cliff needs a terraced side that closes on a point of the cliff.
  // Arguments are only ever rotated, never swapped, so the facing is kept.
  if (leftEdge == HexEdgeType::Slope) {
    if (rightEdge == HexEdgeType::Slope)
      TriangulateCornerTerraces(bottom, bottomCell, left, leftCell, right, rightCell);
    else if (rightEdge == HexEdgeType::Flat)
      TriangulateCornerTerraces(left, leftCell, right, rightCell, bottom, bottomCell);
    else
      TriangulateCornerTerracesCliff(bottom, bottomCell, left, leftCell, right, rightCell);
  } else if (rightEdge == HexEdgeType::Slope) {
    if (leftEdge == HexEdgeType::Flat)
      TriangulateCornerTerraces(right, rightCell, bottom, bottomCell, left, leftCell);
    else
      TriangulateCornerCliffTerraces(bottom, bottomCell, left, leftCell, right, rightCell);
  } else if (leftCell.GetEdgeType(rightCell) == HexEdgeType::Slope) {
    if (leftCell.elevation < rightCell.elevation)
      TriangulateCornerCliffTerraces(right, rightCell, bottom, bottomCell, left, leftCell);
    else
      TriangulateCornerTerracesCliff(left, leftCell, right, rightCell, bottom, bottomCell);
  } else {
    // What remains has no slope at all, so one plain triangle joins the three cells.
    HexMesh& t = *terrain;
    t.AddTriangle(bottom, left, right);
    t.AddTriangleColor(color1, color2, color3);
    t.AddTriangleTerrainTypes({Type(bottomCell), Type(leftCell), Type(rightCell)});
  }
}

void TerrainChunk::TriangulateCornerTerraces(Vec3 begin, HexCell& beginCell, Vec3 left, HexCell& leftCell,
                                             Vec3 right, HexCell& rightCell) {
  HexMesh& t = *terrain;
  const Vec3 types{Type(beginCell), Type(leftCell), Type(rightCell)};
  Vec3 v3 = HexMetrics::TerraceLerp(begin, left, 1);
  Vec3 v4 = HexMetrics::TerraceLerp(begin, right, 1);
  Color c3 = HexMetrics::TerraceLerp(color1, color2, 1);
  Color c4 = HexMetrics::TerraceLerp(color1, color3, 1);
  // The corner narrows to a point at the begin cell: one triangle there, then quads that widen
  // step by step to the edge between left and right.
  t.AddTriangle(begin, v3, v4);
  t.AddTriangleColor(color1, c3, c4);
  t.AddTriangleTerrainTypes(types);
  for (int i = 2; i < HexMetrics::terraceSteps; ++i) {
    const Vec3 v1 = v3, v2 = v4;
    const Color c1 = c3, c2 = c4;
    v3 = HexMetrics::TerraceLerp(begin, left, i);
    v4 = HexMetrics::TerraceLerp(begin, right, i);
    c3 = HexMetrics::TerraceLerp(color1, color2, i);
    c4 = HexMetrics::TerraceLerp(color1, color3, i);
    t.AddQuad(v1, v2, v3, v4);
    t.AddQuadColor(c1, c2, c3, c4);
    t.AddQuadTerrainTypes(types);
  }
  t.AddQuad(v3, v4, left, right);
  t.AddQuadColor(c3, c4, color2, color3);
  t.AddQuadTerrainTypes(types);
}

void TerrainChunk::TriangulateCornerTerracesCliff(Vec3 begin, HexCell& beginCell, Vec3 left, HexCell& leftCell,
                                                  Vec3 right, HexCell& rightCell) {
  // The boundary point lies one level from the begin cell along the cliff. From height 0 to a
  // cliff top at 3, b is 1/3 and the point is at height 1. Starting from the higher cell the
  // difference is negative, hence fabs. It cannot be zero, since callers put a cliff between these
  // two cells.
  const float b = std::fabs(1.0f / static_cast<float>(rightCell.elevation - beginCell.elevation));
  // The ends are perturbed first and then interpolated, so the point lies on the cliff's visible
  // straight edge. Perturbing the point itself would move it off that edge and open a crack.
  const Vec3 boundary = Engine::Lerp(HexMetrics::Perturb(begin), HexMetrics::Perturb(right), b);
  const Color boundaryColor = Engine::Lerp(color1, color3, b);
  const Vec3 types{Type(beginCell), Type(leftCell), Type(rightCell)};
  TriangulateBoundaryTriangle(begin, color1, left, color2, boundary, boundaryColor, types);
  TriangulateCornerBoundarySide(left, leftCell, right, rightCell, boundary, boundaryColor, types);
}

void TerrainChunk::TriangulateCornerCliffTerraces(Vec3 begin, HexCell& beginCell, Vec3 left, HexCell& leftCell,
                                                  Vec3 right, HexCell& rightCell) {
  // The mirror of the function above: the cliff is now on the left, so the boundary is measured
  // towards the left cell, and the terraces run from right to begin to keep the triangles facing
  // the same way.
  const float b = std::fabs(1.0f / static_cast<float>(leftCell.elevation - beginCell.elevation));
  const Vec3 boundary = Engine::Lerp(HexMetrics::Perturb(begin), HexMetrics::Perturb(left), b);
  const Color boundaryColor = Engine::Lerp(color1, color2, b);
  const Vec3 types{Type(beginCell), Type(leftCell), Type(rightCell)};
  TriangulateBoundaryTriangle(right, color3, begin, color1, boundary, boundaryColor, types);
  TriangulateCornerBoundarySide(left, leftCell, right, rightCell, boundary, boundaryColor, types);
}

// The corner's side between its left and right cells, closed against the cliff's
// boundary point: terraced down to it across a slope, one triangle otherwise.
void TerrainChunk::TriangulateCornerBoundarySide(Vec3 left, HexCell& leftCell, Vec3 right, HexCell& rightCell,
                                                 Vec3 boundary, Color boundaryColor, Vec3 types) {
  if (leftCell.GetEdgeType(rightCell) == HexEdgeType::Slope) {
    TriangulateBoundaryTriangle(left, color2, right, color3, boundary, boundaryColor, types);
  } else {
    HexMesh& t = *terrain;
    // The boundary already contains the noise, so the other corners are perturbed by hand and the
    // triangle is added without more.
    t.AddTriangleUnperturbed(HexMetrics::Perturb(left), HexMetrics::Perturb(right), boundary);
    t.AddTriangleColor(color2, color3, boundaryColor);
    t.AddTriangleTerrainTypes(types);
  }
}

void TerrainChunk::TriangulateBoundaryTriangle(Vec3 begin, Color beginColor, Vec3 left, Color leftColor,
                                               Vec3 boundary, Color boundaryColor, Vec3 types) {
  HexMesh& t = *terrain;
  // Every terrace step between begin and left becomes a triangle ending at the boundary point, so
  // the terraces shrink to nothing against the cliff.
  Vec3 v2 = HexMetrics::Perturb(HexMetrics::TerraceLerp(begin, left, 1));
  Color c2 = HexMetrics::TerraceLerp(beginColor, leftColor, 1);
  t.AddTriangleUnperturbed(HexMetrics::Perturb(begin), v2, boundary);
  t.AddTriangleColor(beginColor, c2, boundaryColor);
  t.AddTriangleTerrainTypes(types);
  for (int i = 2; i < HexMetrics::terraceSteps; ++i) {
    const Vec3 v1 = v2;
    const Color c1 = c2;
    v2 = HexMetrics::Perturb(HexMetrics::TerraceLerp(begin, left, i));
    c2 = HexMetrics::TerraceLerp(beginColor, leftColor, i);
    t.AddTriangleUnperturbed(v1, v2, boundary);
    t.AddTriangleColor(c1, c2, boundaryColor);
    t.AddTriangleTerrainTypes(types);
  }
  t.AddTriangleUnperturbed(v2, HexMetrics::Perturb(left), boundary);
  t.AddTriangleColor(c2, leftColor, boundaryColor);
  t.AddTriangleTerrainTypes(types);
}

// ---- rivers and water ----

void TerrainChunk::TriangulateRiverQuad(Vec3 v1, Vec3 v2, Vec3 v3, Vec3 v4, float y1, float y2, float v,
                                        bool reversed) {
  v1.y = v2.y = y1;
  v3.y = v4.y = y2;
  HexMesh& r = *rivers;
  r.AddQuad(v1, v2, v3, v4);
  // The pattern advances 0.2 per piece: with v at 0.4, 0.6 and 0.8, it runs 0.4 to 1.0 from a
  // cell's centre to the next cell. There the incoming pieces run reversed, 0.2 to 0 and 0.4 to
  // 0.2 read outwards, so the flow goes on from 0, which equals 1 in a repeating texture.
  if (reversed)
    r.AddQuadUV(1, 0, 0.8f - v, 0.6f - v);
  else
    r.AddQuadUV(0, 1, v, v + 0.2f);
}

void TerrainChunk::TriangulateWaterfallInWater(Vec3 v1, Vec3 v2, Vec3 v3, Vec3 v4, float y1, float y2,
                                               float waterY) {
  v1.y = v2.y = y1;
  v3.y = v4.y = y2;
  v1 = HexMetrics::Perturb(v1);
  v2 = HexMetrics::Perturb(v2);
  v3 = HexMetrics::Perturb(v3);
  v4 = HexMetrics::Perturb(v4);
  // Cuts the fall off at the water's surface. With the top at 10, the bottom at 2 and water at 4,
  // t is 0.25 and the lower points rise to 4. y1 must be above y2. The noise is applied first, so
  // the shortened quad keeps the line of the full one.
  const float t = (waterY - y2) / (y1 - y2);
  v3 = Engine::Lerp(v3, v1, t);
  v4 = Engine::Lerp(v4, v2, t);
  HexMesh& r = *rivers;
  r.AddQuadUnperturbed(v1, v2, v3, v4);
  r.AddQuadUV(0, 1, 0.8f, 1);
}

void TerrainChunk::TriangulateWithRiverBeginOrEnd(HexDirection, HexCell& cell, Vec3 center, EdgeVertices e) {
  // A ring halfway to the edge splits the sector. Its middle point lies at the bed while the
  // centre stays at ground height, so the channel rises and closes towards the centre.
  EdgeVertices m(Engine::Lerp(center, e.v1, 0.5f), Engine::Lerp(center, e.v5, 0.5f));
  m.v3.y = e.v3.y;
  TriangulateEdgeStrip(m, color1, Type(cell), e, color1, Type(cell));
  TriangulateEdgeFan(center, m, Type(cell));
  if (cell.IsUnderwater()) return;
  const bool reversed = cell.HasIncomingRiver();
  TriangulateRiverQuad(m.v2, m.v4, e.v2, e.v4, cell.RiverSurfaceY(), 0.6f, reversed);
  center.y = m.v2.y = m.v4.y = cell.RiverSurfaceY();
  HexMesh& r = *rivers;
  // The river tapers to a point at the centre. Its coordinates at the ring, 0.6 or 0.2 when
  // reversed, match those where the quad begins.
  r.AddTriangle(center, m.v2, m.v4);
  if (reversed)
    r.AddTriangleUV({0.5f, 0.4f}, {1, 0.2f}, {0, 0.2f});
  else
    r.AddTriangleUV({0.5f, 0.4f}, {0, 0.6f}, {1, 0.6f});
}

void TerrainChunk::TriangulateWithRiver(HexDirection d, HexCell& cell, Vec3 center, EdgeVertices e) {
  Vec3 centerL, centerR;
  // A river passing through needs width at the centre, so the centre is drawn out into a line from
  // centerL to centerR. Where it lies depends on the edge the river uses on the other side:
  // opposite, one step away or two steps away. The sector at that other edge makes the matching
  // choice.
  if (cell.HasRiverThroughEdge(Opposite(d))) {
    centerL = center + HexMetrics::GetFirstSolidCorner(Previous(d)) * 0.25f;
    centerR = center + HexMetrics::GetSecondSolidCorner(Next(d)) * 0.25f;
  } else if (cell.HasRiverThroughEdge(Next(d))) {
    centerL = center;
    centerR = Engine::Lerp(center, e.v5, 2.0f / 3.0f);
  } else if (cell.HasRiverThroughEdge(Previous(d))) {
    centerL = Engine::Lerp(center, e.v1, 2.0f / 3.0f);
    centerR = center;
  } else if (cell.HasRiverThroughEdge(Next2(d))) {
    centerL = center;
    centerR = center + HexMetrics::GetSolidEdgeMiddle(Next(d)) * (0.5f * HexMetrics::innerToOuter);
  } else {
    centerL = center + HexMetrics::GetSolidEdgeMiddle(Previous(d)) * (0.5f * HexMetrics::innerToOuter);
    centerR = center;
  }
  center = Engine::Lerp(centerL, centerR, 0.5f);
  // The sixth keeps the channel even. In a straight river the centre line is half an edge long and
  // the ring three quarters; less a sixth at either side, that is 3/4 x 4/6 = 1/2, the same width
  // as between v2 and v4 at the edge.
  EdgeVertices m(Engine::Lerp(centerL, e.v1, 0.5f), Engine::Lerp(centerR, e.v5, 0.5f), 1.0f / 6.0f);
  m.v3.y = center.y = e.v3.y;
  const float type = Type(cell);
  TriangulateEdgeStrip(m, color1, type, e, color1, type);

  HexMesh& t = *terrain;
  const Vec3 types{type, type, type};
  // The inner half is two triangles for the banks and two quads for the bed, sharing the lowered
  // centre.
  t.AddTriangle(centerL, m.v1, m.v2);
  t.AddTriangleColor(color1);
  t.AddTriangleTerrainTypes(types);
  t.AddQuad(centerL, center, m.v2, m.v3);
  t.AddQuadColor(color1);
  t.AddQuadTerrainTypes(types);
  t.AddQuad(center, centerR, m.v3, m.v4);
  t.AddQuadColor(color1);
  t.AddQuadTerrainTypes(types);
  t.AddTriangle(centerR, m.v4, m.v5);
  t.AddTriangleColor(color1);
  t.AddTriangleTerrainTypes(types);

  if (cell.IsUnderwater()) return;
  const bool reversed = cell.HasIncomingRiver() && cell.IncomingRiver() == d;
  TriangulateRiverQuad(centerL, centerR, m.v2, m.v4, cell.RiverSurfaceY(), 0.4f, reversed);
  TriangulateRiverQuad(m.v2, m.v4, e.v2, e.v4, cell.RiverSurfaceY(), 0.6f, reversed);
}

void TerrainChunk::TriangulateAdjacentToRiver(HexDirection d, HexCell& cell, Vec3 center, EdgeVertices e,
                                              int step) {
  // The road must be built before the centre is moved, because it works out its own offsets from
  // the true centre.
  if (cell.HasRoads()) TriangulateRoadAdjacentToRiver(d, cell, center, e);
  // The centre moves to where the river sectors beside this one put their bank: towards the edge
  // inside a gentle curve, or towards a corner beside a straight river. In other cases the banks
  // already meet at the true centre. These offsets must match those of TriangulateWithRiver, or
  // gaps open.
  if (cell.HasRiverThroughEdge(Next(d))) {
    if (cell.HasRiverThroughEdge(Previous(d)))
      center += HexMetrics::GetSolidEdgeMiddle(d) * (0.5f * HexMetrics::innerToOuter);
    else if (cell.HasRiverThroughEdge(Previous2(d)))
      center += HexMetrics::GetFirstSolidCorner(d) * 0.25f;
  } else if (cell.HasRiverThroughEdge(Previous(d)) && cell.HasRiverThroughEdge(Next2(d))) {
    center += HexMetrics::GetSecondSolidCorner(d) * 0.25f;
  }
  EdgeVertices m(Engine::Lerp(center, e.v1, 0.5f), Engine::Lerp(center, e.v5, 0.5f));
  // The ring and the fan take the same step, so they share their points.
  TriangulateEdgeStrip(m, color1, Type(cell), e, color1, Type(cell), false, false, false, step);
  TriangulateEdgeFan(center, m, Type(cell), step);
  if (!cell.IsUnderwater() && !cell.HasRoadThroughEdge(d))
    if (HexFeatureManager* f = features.Get()) f->AddFeature(cell, (center + e.v1 + e.v5) * (1.0f / 3.0f));
}

void TerrainChunk::TriangulateWater(HexDirection d, HexCell& cell, Vec3 center) {
  center.y = cell.WaterSurfaceY();
  HexCell* n = cell.GetNeighbor(d);
  // Only edges towards land get a shore piece; between two water cells nothing is added here.
  if (n && !n->IsUnderwater()) TriangulateWaterShore(d, cell, *n, center);
}

void TerrainChunk::TriangulateWaterShore(HexDirection d, HexCell& cell, HexCell& neighbor, Vec3 center) {
  EdgeVertices e1(center + HexMetrics::GetFirstWaterCorner(d), center + HexMetrics::GetSecondWaterCorner(d));
  // The neighbour sees the shared edge from the other side, so its second corner comes first to
  // make both edges run the same way. Its height is replaced by the water's, which keeps the shore
  // level.
  Vec3 center2 = NeighborCenter(cell, d, neighbor);
  center2.y = center.y;
  EdgeVertices e2(center2 + HexMetrics::GetSecondSolidCorner(Opposite(d)),
                  center2 + HexMetrics::GetFirstSolidCorner(Opposite(d)));
  HexMesh& s = *waterShore;
  if (cell.HasRiverThroughEdge(d)) {
    TriangulateEstuary(e1, e2, cell.HasIncomingRiver() && cell.IncomingRiver() == d);
  } else {
    const Vec3 a[] = {e1.v1, e1.v2, e1.v3, e1.v4, e1.v5};
    const Vec3 b[] = {e2.v1, e2.v2, e2.v3, e2.v4, e2.v5};
    for (int i = 0; i < 4; ++i) {
      s.AddQuad(a[i], a[i + 1], b[i], b[i + 1]);
      // The second coordinate is 0 on the water side and 1 at the land.
      s.AddQuadUV(0, 0, 0, 1);
    }
  }
  HexCell* m = cell.GetNeighbor(Next(d));
  if (!m) return;
  // The corner triangle ends on the third cell's water corner or its solid corner, and takes 0 or
  // 1 to match, so the shore pattern fades out or carries on. An estuary leaves this triangle in
  // place.
  Vec3 v3 = NeighborCenter(cell, Next(d), *m) + (m->IsUnderwater() ? HexMetrics::GetFirstWaterCorner(Previous(d))
                                                                    : HexMetrics::GetFirstSolidCorner(Previous(d)));
  v3.y = center.y;
  s.AddTriangle(e1.v5, e2.v5, v3);
  s.AddTriangleUV({0, 0}, {0, 1}, {0, m->IsUnderwater() ? 0.0f : 1.0f});
}

void TerrainChunk::TriangulateEstuary(EdgeVertices e1, EdgeVertices e2, bool incomingRiver) {
  HexMesh& s = *estuaries;
  // Positions, first coordinates and second coordinates are each added as quad, triangle, quad.
  // The lists are matched by position, so changing one order means changing all three.
  s.AddQuad(e2.v1, e1.v2, e2.v2, e1.v3);
  s.AddTriangle(e1.v3, e2.v2, e2.v4);
  s.AddQuad(e1.v3, e1.v4, e2.v4, e2.v5);
  s.AddQuadUV({0, 1}, {0, 0}, {1, 1}, {0, 0});
  s.AddTriangleUV({0, 0}, {1, 1}, {1, 1});
  s.AddQuadUV({0, 0}, {0, 0}, {1, 1}, {0, 1});
  // The second set carries the river's flow, and one branch is the other turned round: u becomes 1
  // - u and v becomes 0.8 - v, so (1.5, 1) turns into (-0.5, -0.2). The land side then joins the
  // river's own coordinates at 0.8 or 0.
  if (incomingRiver) {
    s.AddQuadUV2({1.5f, 1}, {0.7f, 1.15f}, {1, 0.8f}, {0.5f, 1.1f});
    s.AddTriangleUV2({0.5f, 1.1f}, {1, 0.8f}, {0, 0.8f});
    s.AddQuadUV2({0.5f, 1.1f}, {0.3f, 1.15f}, {0, 0.8f}, {-0.5f, 1});
  } else {
    s.AddQuadUV2({-0.5f, -0.2f}, {0.3f, -0.35f}, {0, 0}, {0.5f, -0.3f});
    s.AddTriangleUV2({0.5f, -0.3f}, {0, 0}, {1, 0});
    s.AddQuadUV2({0.5f, -0.3f}, {0.7f, -0.35f}, {1, 0}, {1.5f, -0.2f});
  }
}

// ---- roads ----

HexMesh* TerrainChunk::RoadLayer(int kind) const {
  switch (kind) {
    case 1: return roads.Get();
    case 2: return railroads.Get();
    case 3: return magneticRoads.Get();
    // Kind 0 and unknown kinds have no layer, so callers must test for null.
    default: return nullptr;
  }
}

Vec2 TerrainChunk::GetRoadInterpolators(HexDirection d, const HexCell& cell) const {
  // x and y say how far the road reaches along the sector's left and right sides. A side is 0.5 if
  // a road leaves on either side of it and 0.25 if not, so two sectors agree on their shared
  // point. With a road only to NE, the E sector gets 0.5 and 0.25.
  if (cell.HasRoadThroughEdge(d)) return {0.5f, 0.5f};
  return {cell.HasRoadThroughEdge(Previous(d)) ? 0.5f : 0.25f, cell.HasRoadThroughEdge(Next(d)) ? 0.5f : 0.25f};
}

void TerrainChunk::TriangulateRoad(HexMesh& mesh, Vec3 center, Vec3 mL, Vec3 mR, EdgeVertices e,
                                   bool hasRoadThroughCellEdge) {
  // Without a road through this edge, one triangle closes the crossing's rim.
  if (!hasRoadThroughCellEdge) {
    TriangulateRoadEdge(mesh, center, mL, mR);
    return;
  }
  const Vec3 mC = Engine::Lerp(mL, mR, 0.5f);
  TriangulateRoadSegment(mesh, mL, mC, mR, e.v2, e.v3, e.v4);
  mesh.AddTriangle(center, mL, mC);
  mesh.AddTriangle(center, mC, mR);
  // The first coordinate is 1 along the road's middle and 0 at its rim.
  mesh.AddTriangleUV({1, 0}, {0, 0}, {1, 0});
  mesh.AddTriangleUV({1, 0}, {1, 0}, {0, 0});
}

void TerrainChunk::TriangulateRoadEdge(HexMesh& mesh, Vec3 center, Vec3 mL, Vec3 mR) {
  mesh.AddTriangle(center, mL, mR);
  mesh.AddTriangleUV({1, 0}, {0, 0}, {0, 0});
}

void TerrainChunk::TriangulateRoadSegment(HexMesh& mesh, Vec3 v1, Vec3 v2, Vec3 v3, Vec3 v4, Vec3 v5, Vec3 v6) {
  mesh.AddQuad(v1, v2, v4, v5);
  mesh.AddQuad(v2, v3, v5, v6);
  mesh.AddQuadUV(0, 1, 0, 0);
  mesh.AddQuadUV(1, 0, 0, 0);
}

void TerrainChunk::TriangulateRoadAdjacentToRiver(HexDirection d, HexCell& cell, Vec3 center, EdgeVertices e) {
  const bool hasRoadThroughCellEdge = cell.HasRoadThroughEdge(d);
  const int kind = RoadKind(cell);
  HexMesh* layer = hasRoadThroughCellEdge ? RoadLayer(kind == 3 ? 3 : kind == 2 ? 2 : 1) : roads.Get();
  if (!layer) return;
  const bool previousHasRiver = cell.HasRiverThroughEdge(Previous(d));
  const bool nextHasRiver = cell.HasRiverThroughEdge(Next(d));
  const Vec2 interpolators = GetRoadInterpolators(d, cell);
  // From here on there are two centres: roadCenter is where the roads of this bank meet, and
  // center becomes the bank's own corner point beside the river. Every sector of one bank has to
  // compute the same roadCenter.
  Vec3 roadCenter = center;
  HexFeatureManager* f = features.Get();

  if (cell.HasRiverBeginOrEnd()) {
    // Near a river's source or end, the road moves a third of the way to the side facing away from
    // it.
    roadCenter += HexMetrics::GetSolidEdgeMiddle(Opposite(cell.RiverBeginOrEndDirection())) * (1.0f / 3.0f);
  } else if (cell.IncomingRiver() == Opposite(cell.OutgoingRiver())) {
    Vec3 corner;
    if (previousHasRiver) {
      // A straight river leaves two sectors on each bank. If neither has a road, this bank stays
      // empty, even though the cell has roads on the other one.
      if (!hasRoadThroughCellEdge && !cell.HasRoadThroughEdge(Next(d))) return;
      corner = HexMetrics::GetSecondSolidCorner(d);
    } else {
      if (!hasRoadThroughCellEdge && !cell.HasRoadThroughEdge(Previous(d))) return;
      corner = HexMetrics::GetFirstSolidCorner(d);
    }
    roadCenter += corner * 0.5f;
    // Just one sector of the cell has the incoming river as its next edge, so the bridge is added
    // once, and only if the far bank has a road too. It uses the true centre, so it must come
    // before center is moved.
    if (f && cell.IncomingRiver() == Next(d) &&
        (cell.HasRoadThroughEdge(Next2(d)) || cell.HasRoadThroughEdge(Opposite(d))))
      f->AddBridge(roadCenter, center - corner * 0.5f);
    center += corner * 0.25f;
  } else if (cell.IncomingRiver() == Previous(cell.OutgoingRiver())) {
    // In a sharp bend, the road backs away from the corner between the two river edges.
    roadCenter -= HexMetrics::GetSecondCorner(cell.IncomingRiver()) * 0.2f;
  } else if (cell.IncomingRiver() == Next(cell.OutgoingRiver())) {
    roadCenter -= HexMetrics::GetFirstCorner(cell.IncomingRiver()) * 0.2f;
  } else if (previousHasRiver && nextHasRiver) {
    // This is the lone sector inside a gentle curve, cut off from the others by the river, so it
    // has a road only if one leaves through its own edge.
    if (!hasRoadThroughCellEdge) return;
    const Vec3 offset = HexMetrics::GetSolidEdgeMiddle(d) * HexMetrics::innerToOuter;
    roadCenter += offset * 0.7f;
    center += offset * 0.5f;
  } else {
    // The outside of the curve has three sectors. All of them use the middle one's direction, so
    // they agree on the offset and on whether this bank has any road.
    const HexDirection middle = previousHasRiver ? Next(d) : nextHasRiver ? Previous(d) : d;
    if (!cell.HasRoadThroughEdge(middle) && !cell.HasRoadThroughEdge(Previous(middle)) &&
        !cell.HasRoadThroughEdge(Next(middle)))
      return;
    const Vec3 offset = HexMetrics::GetSolidEdgeMiddle(middle);
    roadCenter += offset * 0.25f;
    // Only the middle sector adds the bridge. Its far end uses the same 0.7 as the inside sector's
    // road centre, so the bridge lands on that road.
    if (f && d == middle && cell.HasRoadThroughEdge(Opposite(d)))
      f->AddBridge(roadCenter, center - offset * (HexMetrics::innerToOuter * 0.7f));
  }

  const Vec3 mL = Engine::Lerp(roadCenter, e.v1, interpolators.x);
  const Vec3 mR = Engine::Lerp(roadCenter, e.v5, interpolators.y);
  TriangulateRoad(*layer, roadCenter, mL, mR, e, hasRoadThroughCellEdge);
  // Where a river runs in the next sector, no road piece there closes the rim, so an extra
  // triangle fills the gap between the road's centre and the bank.
  if (previousHasRiver) TriangulateRoadEdge(*layer, roadCenter, center, mL);
  if (nextHasRiver) TriangulateRoadEdge(*layer, roadCenter, mR, center);
}

}  // namespace Kelvarin::Hex
