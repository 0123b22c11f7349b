// The map dressing that world generation calls: forests and jungles, resource objects,
// the water plane and the fog of war. What the model reads of them is real whether or
// not anything is drawn: a placed resource is the cell's resource, uncovering the fog
// marks cells explored, a cell's trees are its run of its chunk's combined mesh, and
// showing a resource refreshes the cities that own a cell holding it.

#include "generator/MapDressing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"
#include "model/hex/HexGridChunk.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/rules/Records.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/enums/MapEnums.h"
#include "model/enums/ResourceEnums.h"

namespace Kelvarin::Hex {

// ---- one cell's trees ----

bool TreeCreator::PlaceIsFree(float x, float z) const {
  // The test takes a point, not a tree's own extent: the squares noted by reserve in
  // CreateMixedForest already carry the spacing. Borders count as taken, and an empty list makes
  // any place free.
  for (const Square& s : treePositions)
    if (x >= s.xMin && x <= s.xMax && z >= s.zMin && z <= s.zMax) return false;
  return true;
}

// Turns a position into a pixel of the mask and accepts it where the red channel is not zero. With
// minX -10, maxX 10 and a mask 64 wide, ratioXMap is 3.2, so x = 0 reads column 32. A mask that is
// not loaded accepts nothing.
bool TreeCreator::IsInsideMap(float x, float z) const {
  if (!treeMapColor || treeMapColor->Empty()) return false;
  const float row = std::floor(std::abs((z - minZ) * ratioYMap));
  // Written as a negated "less than" so that a NaN, which an area of zero depth gives through an
  // infinite ratio, is refused before the cast to an index.
  if (!(row < static_cast<float>(treeMapColor->height))) return false;
  const float column = std::floor(std::abs((x - minX) * ratioXMap));
  if (!(column < static_cast<float>(treeMapColor->width))) return false;
  const auto i = static_cast<std::size_t>(column) +
                 static_cast<std::size_t>(row) * static_cast<std::size_t>(treeMapColor->width);
  return i < treeMapColor->pixels.size() && treeMapColor->pixels[i].r != 0;
}

// Builds the cell's wood as quads into the given mesh and returns its vertex count, which the
// callers store as the length of the cell's run in the combined mesh. No pictures or no trees give
// an empty mesh and 0.
int TreeCreator::CreateMixedForest(Engine::RandomGenerator& random, Engine::Mesh& mesh) {
  treePositions.clear();
  const bool mask = TreeMap != nullptr && treeMapColor != nullptr;
  if (mask) {
    // The pixels are read from the texture once. treeMapColor points at a buffer that
    // ConfigureTrees shares between builders, so later cells find it filled.
    if (treeMapColor->Empty()) {
      treeMapColor->width = TreeMap->Width();
      treeMapColor->height = TreeMap->Height();
      treeMapColor->pixels = TreeMap->GetPixels();
    }
    // Pixels per unit of the planting area, which IsInsideMap multiplies by the distance from the
    // minimum corner.
    ratioXMap = static_cast<float>(treeMapColor->width) / (maxX - minX);
    ratioYMap = static_cast<float>(treeMapColor->height) / (maxZ - minZ);
  }
  // The shadow rectangle needs a rectangle of its own, or it is the last picture's.
  if (createShadow && rects.size() < 2) createShadow = false;
  // The shadow's rectangle is the last one and must not be drawn as a tree: five rectangles with a
  // shadow leave four pictures.
  const int pictures = static_cast<int>(rects.size()) - (createShadow ? 1 : 0);

  std::vector<Engine::Vec3> vertices;
  std::vector<Engine::Vec2> uv;
  std::vector<std::uint32_t> triangles;
  // Appends one quad, moved by xPos and zPos: a and b take the picture's lower edge, c and d its
  // upper edge. The corners must come in that order, because both the texture coordinates and the
  // triangles count on it.
  auto quad = [&](Engine::Vec3 a, Engine::Vec3 b, Engine::Vec3 c, Engine::Vec3 d, const Engine::UvRect& r,
                  bool shadowOrder) {
    // Taken before the four corners are pushed, so the triangle indices start at this quad's first
    // vertex.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (Engine::Vec3 v : {a, b, c, d}) vertices.push_back(v + Engine::Vec3{xPos, 0, zPos});
    uv.push_back({r.x, r.y});
    uv.push_back({r.x + r.width, r.y});
    uv.push_back({r.x, r.y + r.height});
    uv.push_back({r.x + r.width, r.y + r.height});
    // The ground shadow lists its corners the other way round from the upright quads, so its
    // triangles need the opposite winding to face up.
    if (shadowOrder)
      triangles.insert(triangles.end(), {base, base + 2, base + 1, base + 2, base + 3, base + 1});
    else
      triangles.insert(triangles.end(), {base, base + 1, base + 2, base + 2, base + 1, base + 3});
  };

  if (pictures > 0 && nbTrees > 0) {
    float cx = minX, cz = minZ;
    // Side of the square lattice used when isRandom is off. The root is cut to a whole number: 10
    // trees give 3 columns, so the tenth tree starts a fourth row. The minimum of 1 keeps the
    // divisions below from dividing by zero.
    const int columns = std::max(1, static_cast<int>(std::sqrt(static_cast<float>(nbTrees))));
    const float sx = (maxX - minX) / static_cast<float>(columns);
    const float sz = (maxZ - minZ) / static_cast<float>(columns);
    float px = minX, pz = minZ;  // the previous tree, for the maskless collision search
    for (int i = 0; i < nbTrees; ++i) {
      // The angle and the picture are drawn before any place is tried, even for a tree that is
      // then skipped or shown as a single billboard. Moving these draws changes the random
      // sequence and with it everything generated later.
      const float a = random.RangeFloat(0, 360);
      const int p = random.RangeInt(0, pictures);
      const Engine::Texture* picture =
          static_cast<std::size_t>(p) < forests.size() ? forests[static_cast<std::size_t>(p)] : nullptr;
      // Size follows the picture: with ratio1 64 and width 2, a picture 128 pixels wide gives r =
      // 4. A missing picture counts as ratio1 pixels, which leaves width and height unscaled.
      const float pw = picture ? static_cast<float>(picture->Width()) : ratio1;
      const float ph = picture ? static_cast<float>(picture->Height()) : ratio1;
      const float r = pw / ratio1 * width;
      const float h = ph / ratio1 * height;
      const float e = r / 2;
      // Notes a square around the tree for PlaceIsFree, reaching r less minDistanceCollision to
      // each side. With r = 4 and a distance of 1 it covers x - 3 to x + 3, so a larger distance
      // lets trees stand closer.
      auto reserve = [&](float x, float z) {
        const float m = minDistanceCollision;
        treePositions.push_back({x - r + m, x + r - m, z - r + m, z + r - m});
      };

      float x = cx, z = cz;
      bool placed = true;
      if (isRandom) {
        placed = false;
        if (mask) {
          // Gives up after detectCollisionRetry draws. The mask is asked first, so the squares are
          // searched just for points that lie inside it.
          for (int t = 0; t < detectCollisionRetry && !placed; ++t) {
            x = random.RangeFloat(minX, maxX);
            z = random.RangeFloat(minZ, maxZ);
            placed = IsInsideMap(x, z) && (!detectCollision || PlaceIsFree(x, z));
          }
          // Without collision detection no later tree reads the squares, so none are stored.
          if (placed && detectCollision) reserve(x, z);
        } else if (detectCollision) {
          for (int t = 0; t < detectCollisionRetry && !placed; ++t) {
            // The first try is the previous tree's place. For the first tree that is the minimum
            // corner, free because the list is empty. Later trees normally find that place covered
            // by the square just reserved and go on to random draws.
            if (t == 0) {
              x = px;
              z = pz;
            } else {
              x = random.RangeFloat(minX, maxX);
              z = random.RangeFloat(minZ, maxZ);
            }
            placed = PlaceIsFree(x, z);
          }
          if (placed) reserve(x, z);
        } else {
          x = minX;
          z = minZ;
          placed = true;
        }
        // A tree that finds no place ends the wood.
        if (!placed) break;
        // Kept for the next tree's first try in the search without a mask.
        px = x;
        pz = z;
      } else if (mask && !treeMapColor->Empty() && !IsInsideMap(x, z)) {
        // A lattice place outside the mask is left empty, but the loop goes on and the lattice
        // still advances. In random mode a failed place ends the loop instead.
        placed = false;
      }

      if (placed) {
        // In range because p is below pictures, which is at most the number of rectangles.
        const Engine::UvRect& rect = rects[static_cast<std::size_t>(p)];
        // One billboard stands on the ground line with its top edge moved 2 units along z, so it
        // leans back. It ignores the random angle.
        if (nbBillBoards <= 1) {
          quad({x + e, 0, z}, {x - e, 0, z}, {x + e, h, z + 2}, {x - e, h, z + 2}, rect, false);
        } else {
          // Twice as many quads as billboards, spread round the full circle. With 3 billboards the
          // step is 60 degrees and six quads are made; the fourth lies in the first one's plane
          // turned by 180 degrees, so the picture is seen from both sides.
          const int step = 360 / (2 * nbBillBoards);
          for (int q = 0; q < 2 * nbBillBoards; ++q) {
            const float b = (a + static_cast<float>(q * step)) * 0.017453292f;
            const float b2 = b + 3.14159265f;
            const Engine::Vec3 t1{x + e * std::cos(b), 0, z + e * std::sin(b)};
            const Engine::Vec3 t2{x + e * std::cos(b2), 0, z + e * std::sin(b2)};
            quad(t1, t2, t1 + Engine::Vec3{0, h, 0}, t2 + Engine::Vec3{0, h, 0}, rect, false);
          }
        }
        // Four points at ground height, slanted towards smaller x and larger z, textured with the
        // last rectangle of the atlas.
        if (createShadow)
          quad({x - e, 0, z}, {x + e, 0, z}, {x - r, 0, z + e}, {x, 0, z + r}, rects.back(), true);
      }
      if (!isRandom) {
        // Starts a new row once the columns are used up: with 3 columns, after trees 2, 5 and 8
        // counted from zero.
        if ((i + 1) % columns == 0) {
          cx = minX;
          cz += sz;
        } else {
          cx += sx;
        }
      }
    }
  }
  // The vertices must be set before the normals and the result, since both ask the mesh for its
  // count after the vector has been moved away.
  mesh.Clear();
  mesh.SetVertices(std::move(vertices));
  mesh.SetUv(0, std::move(uv));
  mesh.SetNormals(std::vector<Engine::Vec3>(mesh.VertexCount(), Engine::Vec3{0, 1, 0}));
  mesh.SetIndices(std::move(triangles));
  // Four vertices per quad: a tree with 3 billboards and a shadow adds 6 * 4 + 4 = 28.
  return static_cast<int>(mesh.VertexCount());
}

// Builds the wood on the component's own object, adding the filter and renderer if they are
// missing. BuildWood and GrowWood rely on the filter being there afterwards.
int TreeCreator::CreateMixedForest() {
  Engine::Object& o = GetObject();
  auto* filter = o.GetComponent<Engine::MeshFilter>();
  if (!filter) filter = &o.AddComponent<Engine::MeshFilter>();
  auto* renderer = o.GetComponent<Engine::MeshRenderer>();
  if (!renderer) renderer = &o.AddComponent<Engine::MeshRenderer>();
  // A new mesh each time, so a mesh handed out by an earlier call is not changed under its holder.
  auto mesh = std::make_shared<Engine::Mesh>("Trees");
  const int count = CreateMixedForest(GetEngine().Random(), *mesh);
  filter->SetSharedMesh(std::move(mesh));
  if (material) {
    if (forestTexture) material->SetMainTexture(forestTexture);
    renderer->SetSharedMaterial(material);
  }
  return count;
}

// ---- the fog's corners ----

int FogMeshLayout::Corner(int k, int x, int z) const {
  // Gives the number of a cell's corner k in a mesh where neighbours share corners. Numbers follow
  // the order of creation: row by row, west to east, corners 0 to 5. BuildFogMesh depends on
  // exactly this order, since it appends a corner when its number equals the current vertex count.
  const int X = X_;
  if (z == 0) {
    if (x == 0) return k;
    if (x == 1) {
      // The first cell has made corners 0 to 5, so its neighbour adds four and takes the first
      // cell's corners 2 and 1 as its own 4 and 5.
      constexpr int first[6] = {6, 7, 8, 9, 2, 1};
      return first[k];
    }
    // From the third cell on, four new corners follow the 4x + 2 already made, and the two western
    // ones are the previous cell's. Cell 2 gets 10, 11, 12, 13, then 8 and 7, which are cell 1's
    // corners 2 and 1.
    const int row0[6] = {4 * x + 2, 4 * x + 3, 4 * x + 4, 4 * x + 5, 4 * x, 4 * x - 1};
    return row0[k];
  }
  // Number of the first corner that this row adds. The calls to Corner below end after one step,
  // because the corners they ask for (0, 1, or 5 of an odd row's first cell) are ones their own
  // cell created.
  const int R = RowStart(z);
  // Odd rows lie half a cell further east, so their lower corners belong to cells x and x + 1 of
  // the row below. In even rows they belong to x - 1 and x.
  if (z % 2 == 1) {
    if (x == 0) {
      switch (k) {
        case 0: return R;
        case 1: return R + 1;
        case 2: return Corner(0, 1, z - 1);
        case 3: return Corner(1, 0, z - 1);
        case 4: return Corner(0, 0, z - 1);
        default: return R + 2;
      }
    }
    // The last cell of an odd row has no cell x + 1 below it, so its corner 2 is new as well. With
    // the first cell's three and two for each in between, the row adds 2X + 2 corners: 12 for 5
    // columns.
    if (x == X - 1) {
      switch (k) {
        case 0: return R + 2 * X - 1;
        case 1: return R + 2 * X;
        case 2: return R + 2 * X + 1;
        case 3: return Corner(1, X - 1, z - 1);
        case 4: return Corner(0, X - 1, z - 1);
        default: return Corner(1, X - 2, z);
      }
    }
    // A middle cell adds two corners after the first cell's three: cell 1 gets R + 3 and R + 4.
    // The others come from the row below and the western neighbour.
    switch (k) {
      case 0: return R + 2 * x + 1;
      case 1: return R + 2 * x + 2;
      case 2: return Corner(0, x + 1, z - 1);
      case 3: return Corner(1, x, z - 1);
      case 4: return Corner(0, x, z - 1);
      default: return Corner(1, x - 1, z);
    }
  }
  // In an even row the first cell sticks out to the west, so its corners 4 and 5 are new too. Its
  // four and two for each later cell again make 2X + 2.
  if (x == 0) {
    switch (k) {
      case 0: return R;
      case 1: return R + 1;
      case 2: return Corner(0, 0, z - 1);
      case 3: return Corner(5, 0, z - 1);
      case 4: return R + 2;
      default: return R + 3;
    }
  }
  switch (k) {
    case 0: return R + 2 * x + 2;
    case 1: return R + 2 * x + 3;
    case 2: return Corner(0, x, z - 1);
    case 3: return Corner(1, x - 1, z - 1);
    case 4: return Corner(0, x - 1, z - 1);
    default: return Corner(1, x - 1, z);
  }
}

std::shared_ptr<Engine::Mesh> BuildFogMesh(const HexGrid& grid) {
  std::vector<Engine::Vec3> centres;
  centres.reserve(grid.cells.size());
  // A missing cell still takes a place at the origin, which keeps the list in step with x + z * X.
  for (const HexCell* cell : grid.cells) centres.push_back(cell ? cell->Position() : Engine::Vec3{});
  return BuildFogMesh(grid.cellCountX, grid.cellCountZ, centres);
}

std::shared_ptr<Engine::Mesh> BuildFogMesh(int X, int Z, const std::vector<Engine::Vec3>& centres) {
  auto mesh = std::make_shared<Engine::Mesh>("Fog Of War");
  // The corner numbering needs at least two columns, because an odd row's first cell borrows a
  // corner from column 1 below it. Sizes that do not match return an empty mesh rather than null.
  if (X < 2 || Z < 1 || centres.size() != static_cast<std::size_t>(X) * static_cast<std::size_t>(Z)) return mesh;
  const FogMeshLayout layout(X);
  std::vector<Engine::Vec3> vertices;
  vertices.reserve(static_cast<std::size_t>(layout.VertexCount(Z)));
  std::vector<std::uint32_t> triangles;
  triangles.reserve(centres.size() * 12);
  for (int z = 0; z < Z; ++z) {
    for (int x = 0; x < X; ++x) {
      Engine::Vec3 centre = centres[static_cast<std::size_t>(x + z * X)];
      // The fog is flat whatever the terrain's height; its object's placement lifts it above the
      // map.
      centre.y = 0;
      int c[6];
      for (int k = 0; k < 6; ++k) {
        c[k] = layout.Corner(k, x, z);
        // Each corner is created by the first cell that reaches it, in corner order.
        if (static_cast<std::size_t>(c[k]) == vertices.size())
          vertices.push_back(centre + HexMetrics::corners[static_cast<std::size_t>(k)]);
      }
      auto u = [&](int k) { return static_cast<std::uint32_t>(c[k]); };
      // Four triangles fill the hexagon, twelve indices per cell in cell order. BuildFogPieces
      // finds a cell's triangles by that fixed stride, so their number and order must not change
      // on their own.
      triangles.insert(triangles.end(), {u(0), u(1), u(2), u(0), u(2), u(5), u(5), u(2), u(3), u(5), u(3), u(4)});
    }
  }
  const Engine::Vec3 last = centres.back();
  // The last cell's centre stands for the map's size, so the texture coordinates run from about 0
  // to 1 over the map. A coordinate of zero, as z is with a single row at the origin, is replaced
  // by 1 to avoid dividing by zero.
  const float px = last.x != 0 ? last.x : 1, pz = last.z != 0 ? last.z : 1;
  std::vector<Engine::Vec2> uv;
  uv.reserve(vertices.size());
  for (const Engine::Vec3& v : vertices) uv.push_back({v.x / px, v.z / pz});
  // Counted before the move below empties the vector.
  const std::size_t n = vertices.size();
  mesh->SetVertices(std::move(vertices));
  mesh->SetUv(0, std::move(uv));
  mesh->SetNormals(std::vector<Engine::Vec3>(n, Engine::Vec3{0, 1, 0}));
  // Alpha 1 is covered and 0 is uncovered, so a new fog hides the whole map.
  mesh->SetColors(std::vector<Engine::Color>(n, Engine::Color{1, 1, 1, 1}));
  mesh->SetIndices(std::move(triangles));
  return mesh;
}

// ---- forests and jungles ----

void HexWorldGenerator::PrepareForestandJungleTextures() {
  // Packs one kind of wood's pictures into an atlas. Missing pictures are skipped here and in
  // ConfigureTrees alike, so a picture's index means the same in the builder's list and in the
  // rectangles.
  auto pack = [&](const std::vector<std::shared_ptr<Engine::Texture>>& pictures, bool withShadow,
                  std::shared_ptr<Engine::Texture>& atlas, std::vector<Engine::UvRect>& rects) {
    std::vector<const Engine::Texture*> sources;
    for (const auto& t : pictures)
      if (t) sources.push_back(t.get());
    // Must stay last: the builder takes the final rectangle as the shadow's.
    if (withShadow) sources.push_back(treeShadow.get());
    // Cleared first, so that having no pictures or failing to pack leaves no rectangles from an
    // earlier run; a builder without rectangles makes an empty wood.
    atlas.reset();
    rects.clear();
    if (sources.empty()) return;
    auto packed = std::make_shared<Engine::Texture>(1, 1);
    packed->SetName("Tree Atlas");
    if (std::optional<std::vector<Engine::UvRect>> r = packed->PackTextures(sources, 0, 1024)) {
      packed->Apply();
      atlas = packed;
      rects = std::move(*r);
    } else {
      GetEngine().GetLog().Error("the tree pictures do not fit a 1024 x 1024 atlas; no trees are drawn");
    }
  };
  const bool shadow = Game::Settings::useShadow && treeShadow;
  pack(forests, shadow, forestTexture, forestRects);
  pack(jungles, shadow, jungleTexture, jungleRects);
}

// Lends the builder the generator's mask, pixel buffer and pictures by plain pointer, so the
// generator must keep them alive while a builder works.
void HexWorldGenerator::ConfigureTrees(TreeCreator& t, bool jungle) {
  t.TreeMap = treeMap.get();
  t.treeMapColor = &treeMapPixels_;
  t.forests.clear();
  for (const auto& p : jungle ? jungles : forests)
    if (p) t.forests.push_back(p.get());
  t.forestTexture = jungle ? jungleTexture : forestTexture;
  t.material = jungle ? jungleMaterial : forestMaterial;
  t.createShadow = Game::Settings::useShadow;
  t.rects = jungle ? jungleRects : forestRects;
}

TreeCreator& HexWorldGenerator::TreeCreatorOf(HexCell& cell) {
  // Used again when the cell still has a builder, so the jungle pass works on the objects the
  // forest pass made.
  if (auto* t = dynamic_cast<TreeCreator*>(cell.treeCreator.Get())) return *t;
  // Its own sub-object, so that dropping the builder leaves the cell's other children.
  Engine::Object& o = GetEngine().CreateObject("Trees", &cell.GetObject());
  o.GetTransform().SetLocalPosition({0, 0.2f, 0});
  auto& t = o.AddComponent<TreeCreator>();
  cell.treeCreator = t;
  return t;
}

Engine::Object& HexWorldGenerator::TreeObject(HexGridChunk& chunk, bool jungle) {
  // A reference into the chunk, so the assignment further down records the new object there for
  // the next call.
  Engine::ObjectHandle& handle = jungle ? chunk.allJunglesObj : chunk.allForestsObj;
  if (Engine::Object* o = handle.Get()) return *o;
  // The trees are combined in world coordinates, so their object keeps the identity
  // placement (the chunk sits at the map's origin); it starts hidden until a wood is
  // merged into it.
  Engine::Object& o = GetEngine().CreateObject(jungle ? "All Jungles" : "All Forests", &chunk.GetObject());
  o.AddComponent<Engine::MeshFilter>();
  o.AddComponent<Engine::MeshRenderer>();
  o.SetActive(false);
  handle = o;
  return o;
}

// Builds the woods of the chunk's cells of one biome, then joins them into a single mesh drawn by
// the chunk.
void HexWorldGenerator::BuildWood(HexGridChunk& chunk, bool jungle) {
  const HexBiomeEnum biome = jungle ? HexBiomeEnum::Jungle : HexBiomeEnum::Forest;
  std::vector<TreeCreator*> built;
  int sum = 0;
  for (HexCell* cell : chunk.cells) {
    if (!cell) continue;
    // Comes before the biome test, so cells without trees get a builder too; DestroyTreesSubObject
    // clears them all away later.
    TreeCreator& creator = TreeCreatorOf(*cell);
    if (cell->biome != biome) continue;
    ConfigureTrees(creator, jungle);
    // The run starts at the vertices counted so far: if the first wood has 40, the next begins at
    // 40. This holds because the parts are joined below in the order they were built.
    cell->treeVertexIndex = sum;
    cell->treeVertexCount = creator.CreateMixedForest();
    built.push_back(&creator);
    sum += cell->treeVertexCount;
  }
  // Without a cell of this biome the chunk's tree object is not even created.
  if (built.empty()) return;
  std::vector<Engine::CombinePart> parts;
  for (TreeCreator* creator : built) {
    Engine::Object& sub = creator->GetObject();
    parts.push_back({sub.GetComponent<Engine::MeshFilter>()->SharedMesh().get(),
                     sub.GetTransform().LocalToWorldMatrix()});
    // The combined mesh draws these trees from now on.
    sub.SetActive(false);
  }
  Engine::Object& o = TreeObject(chunk, jungle);
  auto mesh = std::make_shared<Engine::Mesh>(Engine::CombineMeshes(parts, jungle ? "Jungle" : "Forest"));
  o.GetComponent<Engine::MeshFilter>()->SetSharedMesh(mesh);
  o.SetActive(true);
  const auto& material = jungle ? jungleMaterial : forestMaterial;
  if (material) {
    material->SetMainTexture(jungle ? jungleTexture : forestTexture);
    o.GetComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
  }
}

void HexWorldGenerator::GenerateForests(HexGridChunk& chunk) { BuildWood(chunk, false); }
void HexWorldGenerator::GenerateJungles(HexGridChunk& chunk) { BuildWood(chunk, true); }

void HexWorldGenerator::DestroyTreesSubObject(HexGridChunk& chunk) {
  for (HexCell* cell : chunk.cells) {
    if (!cell) continue;
    // The combined meshes keep their own copy of the trees.
    if (Engine::Component* t = cell->treeCreator.Get()) t->GetObject().Destroy();
    // An emptied handle makes TreeCreatorOf create a new builder if one is asked for again.
    cell->treeCreator = nullptr;
  }
}

Engine::Routine HexWorldGenerator::GenerateForestsJungles() {
  // A copy, since other code runs between the frames and may change the grid's own list while this
  // loop waits.
  const std::vector<HexGridChunk*> chunks = Grid().chunks;
  for (HexGridChunk* chunk : chunks) {
    if (chunk) GenerateForests(*chunk);
    // Counts two steps per chunk, and counts a missing chunk as well, so the progress still
    // reaches twice the length of the list.
    ++forestsDone;
    co_await Engine::NextFrame();
    if (chunk) GenerateJungles(*chunk);
    ++forestsDone;
    co_await Engine::NextFrame();
    // Waits until both passes have merged their trees. For the last chunk this runs one frame
    // after the counter has reached its end.
    if (chunk) DestroyTreesSubObject(*chunk);
  }
}

// Adds one cell's wood to the end of the chunk's combined mesh instead of building the chunk
// again. The vertices already there keep their positions in the mesh, so the other cells' stored
// runs stay valid.
void HexWorldGenerator::GrowWood(HexCell& cell, bool jungle) {
  if (!cell.chunk) return;
  Engine::Object& o = TreeObject(*cell.chunk, jungle);
  auto* filter = o.GetComponent<Engine::MeshFilter>();
  // Held by shared pointer, so the old mesh stays alive while it is read as a part and replaced in
  // the filter.
  std::shared_ptr<Engine::Mesh> current = filter->SharedMesh();
  // A new builder on a sub-object of its own, gone once its wood is merged; the cell
  // keeps the handle, which then reads empty.
  Engine::Object& sub = GetEngine().CreateObject("Trees", &cell.GetObject());
  sub.GetTransform().SetLocalPosition({0, 0.2f, 0});
  sub.AddComponent<Engine::MeshFilter>();
  sub.AddComponent<Engine::MeshRenderer>();
  auto& creator = sub.AddComponent<TreeCreator>();
  cell.treeCreator = creator;
  // The run starts where the combined mesh ends, whatever the cell's old run was.
  cell.treeVertexIndex = current ? static_cast<int>(current->VertexCount()) : 0;
  ConfigureTrees(creator, jungle);
  cell.treeVertexCount = creator.CreateMixedForest();
  std::vector<Engine::CombinePart> parts;
  // The old mesh must be the first part: the new run's start was taken from its vertex count. A
  // first wood has no old mesh and starts at 0.
  if (current) parts.push_back({current.get(), o.GetTransform().LocalToWorldMatrix()});
  parts.push_back({sub.GetComponent<Engine::MeshFilter>()->SharedMesh().get(), sub.GetTransform().LocalToWorldMatrix()});
  filter->SetSharedMesh(std::make_shared<Engine::Mesh>(Engine::CombineMeshes(parts, jungle ? "Jungle" : "Forest")));
  sub.SetActive(false);
  sub.Destroy();
  // A chunk that had no wood at generation has its object still hidden: the grown
  // wood must show.
  o.SetActive(true);
  const auto& material = jungle ? jungleMaterial : forestMaterial;
  if (material) {
    material->SetMainTexture(jungle ? jungleTexture : forestTexture);
    o.GetComponent<Engine::MeshRenderer>()->SetSharedMaterial(material);
  }
}

void HexWorldGenerator::AddForestToCell(HexCell* cell) {
  if (cell) GrowWood(*cell, false);
}
void HexWorldGenerator::AddJungleToCell(HexCell* cell) {
  if (cell) GrowWood(*cell, true);
}

// ---- resources ----

Engine::Routine HexWorldGenerator::PlaceResources() {
  // Works through one row per frame, so a large map does not stall the game, and counts finished
  // rows in resPlaceDone.
  HexGrid& grid = Grid();
  for (int z = 0; z < grid.cellCountZ; ++z) {
    for (int x = 0; x < grid.cellCountX; ++x) {
      HexCell* cell = grid.GetCell(x, z);
      if (const Game::ResourceType* r = cell->GetResourceTypeForAdmin()) PlaceResource(cell, r);
    }
    ++resPlaceDone;
    co_await Engine::NextFrame();
  }
}

void HexWorldGenerator::PlaceResource(HexCell* cell, const Game::ResourceType* resource) {
  if (!cell || !resource) return;
  // Set before the model is made, so the cell holds its resource even when no model could be
  // created.
  cell->SetResourceType(resource);
  Engine::Engine& engine = GetEngine();
  Engine::Object& cellObject = cell->GetObject();
  Engine::ObjectHandle model = engine.Instantiate(resource->modelFile, &cellObject);
  if (Engine::Object* m = model.Get()) {
    Engine::Transform& t = m->GetTransform();
    // Whales and fish are lifted half a unit from where the model was placed.
    if (resource->type == Game::ResourceTypeEnum::Whale || resource->type == Game::ResourceTypeEnum::Fish)
      t.SetPosition(t.Position() + Engine::Vec3{0, 0.5f, 0});
    if (resource->randomRotation)
      t.Rotate({0, 1, 0}, static_cast<float>(engine.Random().RangeInt(0, 360)));
    // The shadow starts hidden like its model, and ShowResourceType shows both together. A cell
    // under water gets none.
    if (Game::Settings::useShadow && !cell->IsUnderwater()) {
      cell->shadowObj = engine.Instantiate(shadowTemplate, &cellObject);
      if (Engine::Object* s = cell->shadowObj.Get()) s->SetActive(false);
    }
    // The placeholder models carry no animation, so there is nothing to strip when
    // animated resources are off.
    cell->resourceObj = model;
    m->SetActive(false);
  }
  // The icon is made once per cell. Placing another resource there keeps the object and just
  // changes its material below.
  if (!cell->resourceOnMap) {
    // Flat in the south of the cell, clear of the model, just over the ground or the
    // water, hidden until the user may see it.
    Engine::Object& icon = engine.CreateObject("ResourceIcon", &cellObject);
    icon.SetLayer(cellObject.Layer());
    // The icon's height is relative to the cell, while the water surface is a world height: a
    // surface at 5 over a cell at 2 gives 3, and the icon sits at 3.3.
    const float ground = cell->IsUnderwater() ? cell->WaterSurfaceY() - cell->Position().y : 0;
    icon.GetTransform().SetLocalPosition({0, ground + 0.3f, -4.0f});
    icon.AddComponent<Engine::MeshFilter>().SetSharedMesh(resourceIconMesh);
    cell->resourceOnMap = &icon.AddComponent<Engine::MeshRenderer>();
    icon.SetActive(false);
  }
  if (auto* icon = dynamic_cast<Engine::Renderer*>(cell->resourceOnMap.Get())) {
    // A resource without a material of its own leaves the icon with the one it had.
    auto it = resourceIconMaterials.find(resource->matOnMap);
    if (it != resourceIconMaterials.end()) icon->SetSharedMaterial(it->second);
  }
}

// Shows the models and shadows of one resource over the whole map, then refreshes the owning
// cities and the icons.
void HexWorldGenerator::ShowResourceType(const Game::ResourceType& resource) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) return;
  std::vector<Game::City*> cities;
  for (HexCell* cell : grid->cells) {
    // Compares addresses, so the caller must pass the same object that the cells refer to; an
    // equal copy would match nothing.
    if (cell->GetResourceTypeForAdmin() != &resource) continue;
    Engine::Object* model = cell->resourceObj.Get();
    if (!model) continue;
    model->SetActive(true);
    Game::City* city = cell->territory.Get();
    // A city may own several such cells, and it is listed once so that its numbers are worked out
    // once, after all the models are shown.
    if (city && std::find(cities.begin(), cities.end(), city) == cities.end()) cities.push_back(city);
    if (Engine::Object* shadow = cell->shadowObj.Get()) shadow->SetActive(true);
  }
  for (Game::City* city : cities) city->UpdateNumbers();
  ShowResourceIcons(grid->cells, Game::Settings::showResOnMap);
}

bool ResourceIconShown(const HexCell& cell, const Game::Player& user, bool fogOfWar) {
  // What the player's own view of the cell gives decides first: without a resource there, no icon
  // shows, with or without fog.
  if (!cell.GetResourceType(user)) return false;
  if (!fogOfWar) return true;
  const auto i = static_cast<std::size_t>(cell.index);
  return cell.index >= 0 && i < user.visibility.size() && user.visibility[i];
}

void ShowResourceIcons(const std::vector<HexCell*>& cells, bool on) {
  const Game::Party* party = Game::Global::party.get();
  // Without a party or a user every icon in the list is hidden, whatever the setting says.
  const Game::Player* user = party ? party->userPlayer.get() : nullptr;
  for (HexCell* cell : cells) {
    Engine::Component* icon = cell ? cell->resourceOnMap.Get() : nullptr;
    if (!icon) continue;
    const bool shown = on && user && ResourceIconShown(*cell, *user, party->worldParam.useFogOfWar);
    // Switches the object just when its state differs, which spares the work for icons that stay
    // as they are.
    if (icon->GetObject().ActiveSelf() != shown) icon->GetObject().SetActive(shown);
  }
}

// ---- water ----

void HexWorldGenerator::InitWater() {
  Engine::Engine& engine = GetEngine();
  // The old plane goes before the checks below, so a call without a grid or template leaves no
  // water at all.
  if (Engine::Object* old = waterObj.Get()) old->Destroy();
  waterObj = {};
  HexGrid* grid = HexGrid::Instance();
  if (!grid || grid->cells.empty() || !engine.HasTemplate(waterTemplate)) return;
  // The sea reaches past every drawn cell: the west tips of the first column's even
  // rows, and in the east the last column's odd rows with the seam strip built east of
  // them. A plane ending short of them shows the sea floor there as dark slivers.
  float east = 0;
  // The furthest cell of the last column is searched row by row, because odd rows reach further
  // east than even ones.
  for (int z = 0; z < grid->cellCountZ; ++z)
    if (const HexCell* c = grid->GetCell(grid->cellCountX - 1, z)) east = std::max(east, c->Position().x);
  east += HexMetrics::innerRadius * (1 + 2 * HexMetrics::blendFactor) + 1;
  // And over the first columns where a drawn scene shows them again past the seam.
  east += static_cast<float>(SeamColumns(grid->cellCountX)) * 2 * HexMetrics::innerRadius;
  const Engine::Vec3 last = grid->cells.back()->Position();
  // And over the last columns where it shows them again before the west edge.
  const float west = -HexMetrics::innerRadius - 1 -
                     static_cast<float>(SeamColumns(grid->cellCountX)) * 2 * HexMetrics::innerRadius;
  const float south = -HexMetrics::outerRadius - 1;
  const float north = last.z + HexMetrics::outerRadius + 1;
  waterObj = engine.Instantiate(waterTemplate, {west, 2, south}, Engine::Quat::Identity());
  Engine::Object* water = waterObj.Get();
  if (!water) return;
  // These stand in for a template without a mesh, which then stretches as if it were one unit wide
  // and deep.
  Engine::Vec3 size{1, 1, 1}, origin{};
  if (auto* filter = water->GetComponent<Engine::MeshFilter>(); filter && filter->SharedMesh()) {
    size = filter->SharedMesh()->GetBounds().Size();
    origin = filter->SharedMesh()->GetBounds().Min();
  }
  // A flat plane has no height; the other two sides must not divide by zero either.
  if (!(size.x > 0)) size.x = 1;
  if (!(size.z > 0)) size.z = 1;
  // Stretches the mesh to the wanted extent: 400 units of sea over a mesh 10 wide give a scale of
  // 40.
  const Engine::Vec3 scale{(east - west) / size.x, 1, (north - south) / size.z};
  water->GetTransform().SetLocalScale(scale);
  // A template mesh that does not start at its origin still starts at the corner.
  water->GetTransform().SetPosition({west - origin.x * scale.x, 2, south - origin.z * scale.z});
  // The swell's scale stays that of the map's own extent.
  const float width = last.x + 10, height = last.z + 10;
  if (auto* renderer = water->GetComponent<Engine::MeshRenderer>())
    if (std::shared_ptr<Engine::Material> material = renderer->SharedMaterial()) {
      material->SetFloat("_OceanWidth", 1 / width);
      material->SetFloat("_OceanHeight", 1 / height);
    }
}

// ---- fog of war ----

namespace {

// Returns a pointer that does not own the mesh, or null when the object, its filter or its mesh is
// absent. The fog's writers use that null to tell that there is no fog.
Engine::Mesh* MeshOf(const Engine::ObjectHandle& handle) {
  Engine::Object* o = handle.Get();
  auto* filter = o ? o->GetComponent<Engine::MeshFilter>() : nullptr;
  return filter ? filter->SharedMesh().get() : nullptr;
}

}  // namespace

Engine::Mesh* HexWorldGenerator::FogMesh() const { return MeshOf(fogOfWarObj); }
Engine::Mesh* HexWorldGenerator::SeamFogMesh() const { return MeshOf(eastSeamFog_.obj); }
Engine::Mesh* HexWorldGenerator::WestSeamFogMesh() const { return MeshOf(westSeamFog_.obj); }

int HexWorldGenerator::SeamColumns(int cellCountX) const {
  // No more columns than the map has, and fewer than two count as none, because the fog mesh
  // cannot be built from one column. A setting of 8 on a 32-column map gives 8, and a setting of 1
  // gives 0.
  const int k = std::min(seamCopyColumns, cellCountX);
  return k >= 2 ? k : 0;
}

void HexWorldGenerator::CreateFogOfWar() {
  Engine::Engine& engine = GetEngine();
  if (Engine::Object* old = fogOfWarObj.Get()) old->Destroy();
  HexGrid& grid = Grid();
  Engine::Object& fog = engine.CreateObject("FogOfWar", &GetObject());
  fog.SetLayer(9);
  auto& renderer = fog.AddComponent<Engine::MeshRenderer>();
  auto& filter = fog.AddComponent<Engine::MeshFilter>();
  if (fogOfWarMaterial) renderer.SetSharedMaterial(fogOfWarMaterial);
  filter.SetSharedMesh(BuildFogMesh(grid));
  fog.GetTransform().SetPosition({0, 15, -5});
  // The whole mesh is what the cells write; its pieces draw it.
  renderer.SetEnabled(false);
  // Needs the finished mesh, whose triangles and colours it copies. The pieces become children of
  // this object, so they share its placement.
  BuildFogPieces(fog, *filter.SharedMesh());
  if (fogOfWarMaterial)
    fogOfWarMaterial->SetTextureScale(Engine::kMainTex, {static_cast<float>(grid.cellCountX / 4),
                                                         static_cast<float>(grid.cellCountX / 6)});
  fogOfWarObj = fog;
  // The strips hang under the generator, not under the fog object, so they have to be removed
  // here. Clearing both also covers a map that gets no strips this time.
  for (SeamFog* side : {&eastSeamFog_, &westSeamFog_}) {
    if (Engine::Object* old = side->obj.Get()) old->Destroy();
    side->obj = {};
    side->source.clear();
  }
  fogOfWarSeamObj = {};
  if (const int k = SeamColumns(grid.cellCountX); k > 0 && !grid.cells.empty()) {
    // The same fog over the columns drawn again past the seam, its clouds going on from
    // the edge's: the first columns one map width east, the last ones one map width west.
    const float width = static_cast<float>(grid.cellCountX) * 2 * HexMetrics::innerRadius;
    const Engine::Vec3 last = grid.cells.back()->Position();
    // The same divisors as in BuildFogMesh for the whole map. The strip's own last cell would give
    // another scale, and the clouds would jump at the seam.
    const float px = last.x != 0 ? last.x : 1, pz = last.z != 0 ? last.z : 1;
    const FogMeshLayout from(grid.cellCountX), to(k);
    // Makes a strip of k columns from firstColumn on, moved by one map width. On a map 32 columns
    // wide with k = 4, the western strip copies columns 28 to 31.
    auto build = [&](SeamFog& side, int firstColumn, float shift, const char* name) {
      std::vector<Engine::Vec3> centres;
      for (int z = 0; z < grid.cellCountZ; ++z)
        for (int x = 0; x < k; ++x)
          centres.push_back(grid.GetCell(firstColumn + x, z)->Position() + Engine::Vec3{shift, 0, 0});
      std::shared_ptr<Engine::Mesh> mesh = BuildFogMesh(k, grid.cellCountZ, centres);
      std::vector<Engine::Vec2> uv;
      for (const Engine::Vec3& v : mesh->Vertices()) uv.push_back({v.x / px, v.z / pz});
      mesh->SetUv(0, std::move(uv));
      // For each of the strip's vertices, the vertex of the whole mesh it mirrors. WriteFog copies
      // colours through this list, so the strip needs no fog logic of its own.
      side.source.assign(mesh->VertexCount(), 0);
      for (int z = 0; z < grid.cellCountZ; ++z)
        for (int x = 0; x < k; ++x)
          for (int c = 0; c < 6; ++c)
            side.source[static_cast<std::size_t>(to.Corner(c, x, z))] =
                static_cast<std::uint32_t>(from.Corner(c, firstColumn + x, z));
      Engine::Object& seam = engine.CreateObject(name, &GetObject());
      seam.SetLayer(9);
      auto& seamRenderer = seam.AddComponent<Engine::MeshRenderer>();
      if (fogOfWarMaterial) seamRenderer.SetSharedMaterial(fogOfWarMaterial);
      seam.AddComponent<Engine::MeshFilter>().SetSharedMesh(mesh);
      seam.GetTransform().SetPosition({0, 15, -5});
      side.obj = seam;
    };
    build(eastSeamFog_, 0, width, "FogOfWar Past The Seam");
    build(westSeamFog_, grid.cellCountX - k, -width, "FogOfWar Before The West Edge");
    fogOfWarSeamObj = eastSeamFog_.obj;
  }
  StartRoutine(AnimateFogOfWar());
}

Engine::Routine HexWorldGenerator::AnimateFogOfWar() {
  co_await Engine::EndOfFrame();
  for (;;) {
    // Ten steps of 0.002 a second: the offset passes 1 after about 500 steps, or 50 seconds, and
    // then drops by 1 to stay small. The pieces and strips share the material, so one change moves
    // them all.
    fogOffset.x += 0.002f;
    if (fogOffset.x > 1) fogOffset.x -= 1;
    if (fogOfWarMaterial) fogOfWarMaterial->SetTextureOffset(Engine::kMainTex, fogOffset);
    co_await Engine::Seconds(0.1f);
  }
}

// Writes the cell's six corners into the caller's copy of the colours and notes which pieces may
// have changed. Nothing is seen until WriteFog gets that copy.
void HexWorldGenerator::SetFogCell(std::vector<Engine::Color>& colors, const HexCell& cell, bool visible) {
  const HexGrid& grid = Grid();
  if (grid.cellCountX < 2 || cell.xPos < 0 || cell.xPos >= grid.cellCountX || cell.zPos < 0 ||
      cell.zPos >= grid.cellCountZ)
    return;
  const FogMeshLayout layout(grid.cellCountX);
  const float alpha = visible ? 0.0f : 1.0f;
  // A corner is shared with the neighbours, which may lie in the next pieces.
  if (fogPiecesX_ > 0)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = std::clamp(cell.xPos + dx, 0, grid.cellCountX - 1);
        const int z = std::clamp(cell.zPos + dz, 0, grid.cellCountZ - 1);
        // Pieces are numbered row by row as BuildFogPieces makes them. With pieces of 5 by 5 cells
        // and 4 to a row, cell (6, 5) lies in piece 1 + 1 * 4 = 5.
        const auto i = static_cast<std::size_t>(x / HexMetrics::chunkSizeX + z / HexMetrics::chunkSizeZ * fogPiecesX_);
        if (i < fogPieceTouched_.size()) fogPieceTouched_[i] = 1;
      }
  for (int k = 0; k < 6; ++k) {
    // Neighbours share corners, so a corner keeps the value of the cell written last, and the
    // order of cells in a batch matters at the edge of the uncovered area.
    const auto i = static_cast<std::size_t>(layout.Corner(k, cell.xPos, cell.zPos));
    if (i < colors.size()) colors[i].a = alpha;
  }
}

void HexWorldGenerator::SetMapVisibility(HexCell* cell, bool isVisible) {
  if (!worldParam || !worldParam->useFogOfWar || !cell) return;
  SetMapVisibility(cell, 0, isVisible);
}

void HexWorldGenerator::SetMapVisibility(HexCell* cell, int radius, bool isVisible) {
  if (!worldParam || !worldParam->useFogOfWar || !cell) return;
  Engine::Mesh* mesh = FogMesh();
  // Without a fog mesh the cells' explored state is left unchanged too.
  if (!mesh) return;
  HexGrid& grid = Grid();
  // All cells are changed in one copy, which is written back once, so the mesh is not updated per
  // cell.
  std::vector<Engine::Color> colors = mesh->Colors();
  std::vector<HexCell*> changed;
  auto set = [&](HexCell& c) {
    c.SetIsExplored(isVisible);
    SetFogCell(colors, c, isVisible);
    changed.push_back(&c);
  };
  if (radius <= 0) {
    set(*cell);
  } else {
    // Distances without the east-west weld: the wide sentinel never wraps.
    const HexWrap none{0, std::numeric_limits<std::int32_t>::max()};
    for (int dz = 0; dz <= radius; ++dz) {
      for (int sign : {1, -1}) {
        // Row 0 has no mirror image and would otherwise be set twice.
        if (dz == 0 && sign < 0) continue;
        const int z = cell->zPos + sign * dz;
        if (z < 0 || z >= grid.cellCountZ) continue;
        // Tests the whole row and lets the distance decide, which avoids working out where the
        // hexagon's edge falls in odd and even rows.
        for (int x = 0; x < grid.cellCountX; ++x) {
          HexCell* c = grid.GetCell(x, z);
          if (c && cell->coordinates.DistanceTo(c->coordinates, none) <= radius) set(*c);
        }
      }
    }
  }
  WriteFog(*mesh, std::move(colors));
  ShowResourceIcons(changed, Game::Settings::showResOnMap);
}

// Takes a ready list of cells and, unlike the two above, depends on the fog mesh alone and not on
// the world's fog setting. Missing cells are skipped.
void HexWorldGenerator::SetMapVisibility(const std::vector<HexCell*>& cells, bool isVisible) {
  Engine::Mesh* mesh = FogMesh();
  if (!mesh) return;
  std::vector<Engine::Color> colors = mesh->Colors();
  for (HexCell* cell : cells) {
    if (!cell) continue;
    cell->SetIsExplored(isVisible);
    SetFogCell(colors, *cell, isVisible);
  }
  WriteFog(*mesh, std::move(colors));
  ShowResourceIcons(cells, Game::Settings::showResOnMap);
}

void HexWorldGenerator::BuildFogPieces(Engine::Object& fog, const Engine::Mesh& mesh) {
  // Emptied before the checks, so a mesh that cannot be split leaves no pieces: SetFogCell then
  // marks none and WriteFog goes through none.
  fogPieces_.clear();
  fogPiecesX_ = 0;
  fogPieceTouched_.clear();
  const HexGrid& grid = Grid();
  const int X = grid.cellCountX, Z = grid.cellCountZ;
  const auto& indices = mesh.Indices();
  if (X < 2 || Z < 1 || indices.size() != static_cast<std::size_t>(X) * static_cast<std::size_t>(Z) * 12) return;
  const auto& positions = mesh.Vertices();
  const auto& uv = mesh.Uv(0);
  // Where each of the mesh's vertices went in the piece being built, by piece number.
  std::vector<std::uint32_t> slot(mesh.VertexCount()), stamp(mesh.VertexCount(), 0);
  std::uint32_t number = 0;
  for (int z0 = 0; z0 < Z; z0 += HexMetrics::chunkSizeZ)
    for (int x0 = 0; x0 < X; x0 += HexMetrics::chunkSizeX) {
      // Starts at 1, so the zeros in stamp mean "not seen yet". Counting up for each piece saves
      // clearing the lists between pieces.
      ++number;
      FogPiece piece;
      std::vector<std::uint32_t> triangles;
      for (int z = z0; z < std::min(Z, z0 + HexMetrics::chunkSizeZ); ++z)
        for (int x = x0; x < std::min(X, x0 + HexMetrics::chunkSizeX); ++x) {
          // Each cell's four triangles follow one another in cell index order.
          const std::size_t first = static_cast<std::size_t>(x + z * X) * 12;
          for (std::size_t i = first; i < first + 12; ++i) {
            const std::uint32_t v = indices[i];
            if (stamp[v] != number) {
              stamp[v] = number;
              slot[v] = static_cast<std::uint32_t>(piece.vertices.size());
              // Remembers which vertex of the whole mesh this one copies; WriteFog reads the
              // colours through it. A corner on the border between pieces is copied into each
              // piece that uses it.
              piece.vertices.push_back(v);
            }
            triangles.push_back(slot[v]);
          }
        }
      std::vector<Engine::Vec3> p;
      std::vector<Engine::Vec2> t;
      std::vector<Engine::Color> c;
      for (std::uint32_t v : piece.vertices) {
        p.push_back(positions[v]);
        t.push_back(v < uv.size() ? uv[v] : Engine::Vec2{});
        c.push_back(mesh.Colors()[v]);
      }
      piece.mesh = std::make_shared<Engine::Mesh>("Fog Of War Piece");
      const std::size_t n = p.size();
      piece.mesh->SetVertices(std::move(p));
      piece.mesh->SetUv(0, std::move(t));
      piece.mesh->SetNormals(std::vector<Engine::Vec3>(n, Engine::Vec3{0, 1, 0}));
      piece.mesh->SetColors(std::move(c));
      piece.mesh->SetIndices(std::move(triangles));
      Engine::Object& o = GetEngine().CreateObject("FogOfWar Piece", &fog);
      o.SetLayer(fog.Layer());
      o.AddComponent<Engine::MeshFilter>().SetSharedMesh(piece.mesh);
      auto& r = o.AddComponent<Engine::MeshRenderer>();
      if (fogOfWarMaterial) r.SetSharedMaterial(fogOfWarMaterial);
      piece.renderer = r;
      fogPieces_.push_back(std::move(piece));
    }
  // Rounded up, so a narrower last piece counts too: 32 columns in pieces of 5 give 7.
  fogPiecesX_ = (X + HexMetrics::chunkSizeX - 1) / HexMetrics::chunkSizeX;
  fogPieceTouched_.assign(fogPieces_.size(), 0);
}

// Carries new colours from the whole mesh to what is drawn: first the strips, then the marked
// pieces, and last the whole mesh itself.
void HexWorldGenerator::WriteFog(Engine::Mesh& mesh, std::vector<Engine::Color> colors) {
  for (SeamFog* side : {&eastSeamFog_, &westSeamFog_}) {
    Engine::Mesh* seam = MeshOf(side->obj);
    if (!seam) continue;
    std::vector<Engine::Color> copy = seam->Colors();
    for (std::size_t i = 0; i < copy.size() && i < side->source.size(); ++i)
      if (side->source[i] < colors.size()) copy[i] = colors[side->source[i]];
    // A strip with no covered corner left is switched off, as it would draw nothing visible.
    const bool hidden = std::any_of(copy.begin(), copy.end(), [](const Engine::Color& c) { return c.a > 0; });
    seam->SetColors(std::move(copy));
    if (Engine::Object* o = side->obj.Get())
      if (auto* r = o->GetComponent<Engine::MeshRenderer>()) r->SetEnabled(hidden);
  }
  // Only the pieces whose corners changed send their colours again.
  for (std::size_t p = 0; p < fogPieces_.size(); ++p) {
    if (!fogPieceTouched_[p]) continue;
    // Cleared here, so the mark covers the changes since the last write and no more.
    fogPieceTouched_[p] = 0;
    FogPiece& piece = fogPieces_[p];
    const std::vector<Engine::Color>& now = piece.mesh->Colors();
    const std::size_t n = std::min(now.size(), piece.vertices.size());
    bool changed = false, hidden = false;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t v = piece.vertices[i];
      const Engine::Color& c = v < colors.size() ? colors[v] : now[i];
      changed = changed || c != now[i];
      // Taken over all the piece's corners, changed or not, because one corner still covered is
      // enough to keep the piece drawn.
      hidden = hidden || c.a > 0;
    }
    if (changed) {
      // A full copy, since the list read so far belongs to the mesh that is about to be given new
      // colours.
      std::vector<Engine::Color> c(now);
      for (std::size_t i = 0; i < n; ++i)
        if (piece.vertices[i] < colors.size()) c[i] = colors[piece.vertices[i]];
      piece.mesh->SetColors(std::move(c));
    }
    if (Engine::MeshRenderer* r = piece.renderer.Get(); r && r->Enabled() != hidden) r->SetEnabled(hidden);
  }
  // Last, because the move empties the colours that the strips and pieces were read from.
  mesh.SetColors(std::move(colors));
}

// Repaints the fog from what the user's player has seen, without touching the cells' explored
// state. Without a fog mesh or a user it changes nothing.
void HexWorldGenerator::RefreshFogOfWar() {
  Engine::Mesh* mesh = FogMesh();
  if (!mesh) return;
  const Game::Party* party = Game::Global::party.get();
  const Game::Player* user = party ? party->userPlayer.get() : nullptr;
  if (!user) return;
  std::vector<Engine::Color> colors = mesh->Colors();
  for (const HexCell* cell : Grid().cells) {
    if (!cell) continue;
    // A negative index becomes a huge number here and fails the size test, so such a cell counts
    // as covered.
    const auto i = static_cast<std::size_t>(cell->index);
    SetFogCell(colors, *cell, i < user->visibility.size() && user->visibility[i]);
  }
  WriteFog(*mesh, std::move(colors));
  ShowResourceIcons(Grid().cells, Game::Settings::showResOnMap);
}

}  // namespace Kelvarin::Hex
