#pragma once
// A chunk view: a square of 1024 by 1024 galaxy units holding the scene objects of the
// places inside it (stars, route meshes, ships and the rings they stand on). The grid
// makes the chunks the camera sees and destroys the others; each fills itself one
// shown place per frame.
#include <array>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "galaxy/SpaceGrid.h"
#include "galaxy/SpaceObjectBehaviour.h"

namespace Kelvarin::Game::Space {

class SpaceGridChunk : public Engine::Component {
 public:
  static constexpr int nbShipsPerCircle = 8;
  static constexpr int circleDistance = 8;

  ChunkKey key = 0;
  int xMin = 0, xMax = 0, zMin = 0, zMax = 0;
  std::vector<Engine::ObjectHandle> spaceRoutesObj;
  std::vector<Place*> places;
  bool isDestroying = false;
  Engine::Handle<SpaceGrid> grid;

  void Init(int x1, int z1);
  Engine::Routine LoadObjects();
  void Destroy();

  void PlaceRoute(const SpaceRoute& route);
  // False, with the fault logged, when the definitions give no star model.
  bool PlaceSolarSystem(SolarSystem& ss);
  void AddCircleRenderer(SolarSystem& ss, float distance);
  // False, with the fault logged, for a ship without a hull or a hull without a model.
  bool PlaceSpaceShip(const std::shared_ptr<SpaceShip>& ss);

  bool Cross(std::int64_t x1, std::int64_t z1, std::int64_t x2, std::int64_t z2) const;
  bool IsInside(int xPos, int zPos) const { return xMin <= xPos && xPos <= xMax && zMin <= zPos && zPos <= zMax; }

  // The route's ribbon: eight vertices, six triangles, in galaxy coordinates.
  static Engine::Mesh RouteMesh(const SpaceRoute& route, float width, Engine::Color color);
  // A flat ribbon through the points, `width` across, in the galaxy plane.
  static Engine::Mesh LineMesh(const std::vector<Engine::Vec3>& points, float width, Engine::Color color);
  // The four quarters of a texture split two by two: bottom-left, bottom-right,
  // top-left, top-right corner each.
  static std::vector<std::array<Engine::Vec2, 4>> GetStarMaterialUVS();

 private:
  SpaceGrid* Grid() const { return grid.Get(); }
};

}  // namespace Kelvarin::Game::Space
