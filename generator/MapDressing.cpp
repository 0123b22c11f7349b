// The map dressing that world generation calls: forests and jungles, resource objects,
// the water plane and the fog of war. Their pictures come with the renderer; what the
// model reads of them is already real here: a placed resource is the cell's resource,
// uncovering the fog marks cells explored, and showing a resource refreshes the cities
// that own a cell holding it.

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "generator/HexWorldGenerator.h"
#include "model/cities/City.h"
#include "model/hex/HexCell.h"
#include "model/hex/HexGrid.h"

namespace Kelvarin::Hex {

void HexWorldGenerator::PrepareForestandJungleTextures() {}

Engine::Routine HexWorldGenerator::GenerateForestsJungles() {
  const std::size_t chunks = Grid().chunks.size();
  for (std::size_t i = 0; i < chunks; ++i) {
    ++forestsDone;  // the chunk's forests
    co_await Engine::NextFrame();
    ++forestsDone;  // its jungles
    co_await Engine::NextFrame();
  }
}

void HexWorldGenerator::AddForestToCell(HexCell*) {}
void HexWorldGenerator::AddJungleToCell(HexCell*) {}

Engine::Routine HexWorldGenerator::PlaceResources() {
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
  cell->SetResourceType(resource);
}

void HexWorldGenerator::InitWater() {
  Engine::Engine& engine = GetEngine();
  if (Engine::Object* old = waterObj.Get()) old->Destroy();
  waterObj = {};
  HexGrid* grid = HexGrid::Instance();
  if (!grid || grid->cells.empty() || !engine.HasTemplate(waterTemplate)) return;
  waterObj = engine.Instantiate(waterTemplate, {-3, 2, -3}, Engine::Quat::Identity());
  Engine::Object* water = waterObj.Get();
  if (!water) return;
  const Engine::Vec3 last = grid->cells.back()->Position();
  const float width = last.x + 10, height = last.z + 10;
  Engine::Vec3 size{1, 1, 1};
  if (auto* filter = water->GetComponent<Engine::MeshFilter>(); filter && filter->SharedMesh())
    size = filter->SharedMesh()->GetBounds().Size();
  // A flat plane has no height; the other two sides must not divide by zero either.
  if (!(size.x > 0)) size.x = 1;
  if (!(size.z > 0)) size.z = 1;
  water->GetTransform().SetLocalScale({width / size.x, 1, height / size.z});
  if (auto* renderer = water->GetComponent<Engine::MeshRenderer>())
    if (std::shared_ptr<Engine::Material> material = renderer->SharedMaterial()) {
      material->SetFloat("_OceanWidth", 1 / width);
      material->SetFloat("_OceanHeight", 1 / height);
    }
}

void HexWorldGenerator::CreateFogOfWar() { fogOfWarCreated = true; }

void HexWorldGenerator::SetMapVisibility(const std::vector<HexCell*>& cells, bool isVisible) {
  if (!fogOfWarCreated) return;
  for (HexCell* cell : cells)
    if (cell) cell->SetIsExplored(isVisible);
}

void HexWorldGenerator::ShowResourceType(const Game::ResourceType& resource) {
  HexGrid* grid = HexGrid::Instance();
  if (!grid) return;
  std::vector<Game::City*> cities;
  for (HexCell* cell : grid->cells) {
    if (cell->GetResourceTypeForAdmin() != &resource) continue;
    Game::City* city = cell->territory.Get();
    if (city && std::find(cities.begin(), cities.end(), city) == cities.end()) cities.push_back(city);
  }
  for (Game::City* city : cities) city->UpdateNumbers();
}

}  // namespace Kelvarin::Hex
