#pragma once

// The map dressing's geometry, apart from the scene: the trees of one cell (a wood of
// billboard quads placed within the cell under an optional mask), and the fog of war's
// mesh over the whole map with its corner indices. The world generator drives both.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Mesh.h"
#include "engine/Random.h"
#include "engine/Texture.h"

namespace Kelvarin::Hex {

class HexGrid;

// The pixels of the tree mask, read once from the first mask a builder meets and kept
// for the whole run (the mask's red channel marks where a tree may stand).
struct TreeMapPixels {
  int width = 0, height = 0;
  std::vector<Engine::Color> pixels;
  bool Empty() const { return pixels.empty(); }
};

// The builder of one cell's trees, a component on a sub-object of the cell (its centre
// at the origin). Every tree is made of quads only, four vertices and six indices each,
// so a cell's run of indices in a combined mesh is one and a half times its run of
// vertices. It lives only while its wood is being built and merged.
class TreeCreator : public Engine::Component {
 public:
  TreeCreator() = default;

  // Given to the built mesh's renderer, with `forestTexture` as its main texture.
  std::shared_ptr<Engine::Material> material;
  float xPos = -8, zPos = -8;
  float width = 5, height = 5;
  int nbBillBoards = 1;
  int nbTrees = 8;
  float minX = 0.5f, maxX = 15.5f, minZ = 0.5f, maxZ = 15.5f;
  float ratio1 = 128;
  bool isRandom = true;
  bool detectCollision = true;
  int detectCollisionRetry = 20;
  float minDistanceCollision = 0.7f;
  // The mask, or nullptr; its pixels go into `treeMapColor` the first time.
  const Engine::Texture* TreeMap = nullptr;
  TreeMapPixels* treeMapColor = nullptr;
  // The tree pictures (their sizes set the quads), their rectangles in the atlas (the
  // shadow's last when `createShadow`).
  std::vector<const Engine::Texture*> forests;
  std::vector<Engine::UvRect> rects;
  bool createShadow = false;
  // The atlas holding the pictures at `rects`.
  std::shared_ptr<Engine::Texture> forestTexture;

  // Squares reserved by the trees placed so far.
  struct Square {
    float xMin, xMax, zMin, zMax;
  };
  std::vector<Square> treePositions;
  float ratioXMap = 0, ratioYMap = 0;

  // Builds the wood as the mesh of this object's filter (added, with a renderer, when
  // missing) with draws from the engine's random generator, and returns its vertex count.
  int CreateMixedForest();
  // The same geometry into `mesh` (replacing what it held) with draws from `random`.
  // No pictures: no trees, and nothing drawn from `random`.
  int CreateMixedForest(Engine::RandomGenerator& random, Engine::Mesh& mesh);
  bool PlaceIsFree(float x, float z) const;
  bool IsInsideMap(float x, float z) const;
};

// The fog's corner indices on a map of `X` columns (at least 2): every cell owns its six
// corners, shared with the neighbours that meet there, the first cell to reach one
// creating it.
class FogMeshLayout {
 public:
  explicit FogMeshLayout(int X) : X_(X) {}
  // Corner k (0 north, clockwise) of the cell in column x of row z.
  int Corner(int k, int x, int z) const;
  // The first index of row z >= 1.
  int RowStart(int z) const { return (2 * X_ + 2) * z + 2 * X_; }
  int VertexCount(int Z) const { return Z <= 0 ? 0 : 4 * X_ + 2 + (Z - 1) * (2 * X_ + 2); }

 private:
  int X_;
};

// The fog mesh over the grid: its shared corners at height 0, four triangles per cell,
// texture coordinates over the map, normals up and every colour opaque white. Empty
// for a grid of fewer than two columns or no rows.
std::shared_ptr<Engine::Mesh> BuildFogMesh(const HexGrid& grid);
// The same over X columns and Z rows of cells centred at `centres` (row by row).
std::shared_ptr<Engine::Mesh> BuildFogMesh(int X, int Z, const std::vector<Engine::Vec3>& centres);

}  // namespace Kelvarin::Hex
