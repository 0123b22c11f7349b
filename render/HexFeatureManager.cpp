/*
 * Turns a cell's feature levels into model instances. The random choices are read from the hash
 * grid at the feature's position, so a rebuild with the same grid and cell data picks the same
 * models and angles. Place needs the container that Clear creates, so Clear comes before the Add
 * methods.
 */
#include "render/HexFeatureManager.h"

#include "engine/Engine.h"
#include "engine/Object.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Hex {

void HexFeatureManager::Clear() {
  if (Engine::Object* old = container.Get()) old->Destroy();
  container = GetEngine().CreateObject("Features Container", &GetObject());
}

const std::string* HexFeatureManager::PickTemplate(const std::array<HexFeatureCollection, 3>& collection,
                                                   int level, float hash, float choice) {
  if (level <= 0) return nullptr;
  // Level 1 uses the first row. The first threshold above the hash names the collection: were they
  // 0, 0.4 and 0.6, a hash of 0.5 would pick the third. If that one is empty the answer is none;
  // later ones are not tried.
  const std::array<float, 3>& thresholds = HexMetrics::GetFeatureThresholds(level - 1);
  for (std::size_t i = 0; i < thresholds.size(); ++i)
    if (hash < thresholds[i])
      return collection[i].templates.empty() ? nullptr : &collection[i].Pick(choice);
  return nullptr;
}

Engine::Object* HexFeatureManager::Place(const std::string& name) {
  Engine::Object* parent = container.Get();
  if (!parent || !GetEngine().HasTemplate(name)) return nullptr;
  return GetEngine().Instantiate(name, parent).Get();
}

void HexFeatureManager::AddFeature(const HexCell& cell, Engine::Vec3 position) {
  if (cell.specialIndex > 0) return;
  const HexHash h = HexMetrics::SampleHashGrid(position);
  const std::string* chosen = PickTemplate(urbanCollections, cell.urbanLevel, h.a, h.d);
  const std::string* farm = PickTemplate(farmCollections, cell.farmLevel, h.b, h.d);
  float usedHash = h.a;
  // The lowest hash among the kinds that have a model wins: urban 0.5, farm 0.3 and plant 0.4 give
  // the farm. A tie keeps the earlier kind.
  if (!chosen || (farm && h.b < h.a)) {
    if (farm) {
      chosen = farm;
      usedHash = h.b;
    }
  }
  const std::string* plant = PickTemplate(plantCollections, cell.plantLevel, h.c, h.d);
  if (plant && (!chosen || h.c < usedHash)) chosen = plant;
  if (!chosen) return;
  Engine::Object* model = Place(*chosen);
  if (!model) return;
  Engine::Transform& t = model->GetTransform();
  // Half the height scale lifts a model one unit tall and centred on its origin onto the ground.
  position.y += t.LocalScale().y * 0.5f;
  t.SetLocalPosition(HexMetrics::Perturb(position));
  t.SetLocalRotation(Engine::Quat::AxisAngle(Engine::Vec3::Up(), 360.0f * h.e));
}

void HexFeatureManager::AddSpecialFeature(const HexCell& cell, Engine::Vec3 position) {
  // Special indices count from 1, so 1 takes special[0]; 0 wraps to a huge value but is turned
  // away before use.
  const auto index = static_cast<std::size_t>(cell.specialIndex - 1);
  if (cell.specialIndex <= 0 || index >= special.size()) return;
  const HexHash h = HexMetrics::SampleHashGrid(position);
  Engine::Object* model = Place(special[index]);
  if (!model) return;
  model->GetTransform().SetLocalPosition(HexMetrics::Perturb(position));
  model->GetTransform().SetLocalRotation(Engine::Quat::AxisAngle(Engine::Vec3::Up(), 360.0f * h.e));
}

void HexFeatureManager::AddBridge(Engine::Vec3 roadCenter1, Engine::Vec3 roadCenter2) {
  const Engine::Vec3 p1 = HexMetrics::Perturb(roadCenter1);
  const Engine::Vec3 p2 = HexMetrics::Perturb(roadCenter2);
  Engine::Object* model = Place(bridge);
  if (!model) return;
  Engine::Transform& t = model->GetTransform();
  t.SetLocalPosition((p1 + p2) * 0.5f);
  t.SetLocalRotation(Engine::Quat::LookRotation(p2 - p1));
  // Only the length stretches: a crossing twice the design length gets a z scale of 2.
  t.SetLocalScale({1, 1, Engine::Distance(p1, p2) * (1.0f / HexMetrics::bridgeDesignLength)});
}

}  // namespace Kelvarin::Hex
