#pragma once

// Places a chunk's feature models (urban, farm and plant models by level, special models,
// bridges where roads cross rivers) under one container object that every rebuild makes
// anew, so placed models never pile up. Models are named object templates; a collection
// or bridge whose template is not registered places nothing.

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Math.h"
#include "model/hex/HexMetrics.h"

namespace Kelvarin::Hex {

class HexCell;

struct HexFeatureCollection {
  std::vector<std::string> templates;
  // choice in [0, 1) stays inside the collection.
  const std::string& Pick(float choice) const {
    return templates[static_cast<std::size_t>(static_cast<float>(templates.size()) * choice)];
  }
};

class HexFeatureManager : public Engine::Component {
 public:
  std::array<HexFeatureCollection, 3> urbanCollections, farmCollections, plantCollections;
  std::string bridge = "HexBridge";
  std::vector<std::string> special;
  Engine::ObjectHandle container;

  void Clear();
  void Apply() {}
  void AddFeature(const HexCell& cell, Engine::Vec3 position);
  void AddSpecialFeature(const HexCell& cell, Engine::Vec3 position);
  void AddBridge(Engine::Vec3 roadCenter1, Engine::Vec3 roadCenter2);

  // The collection's model for a feature level and hash value, or nullptr for none.
  static const std::string* PickTemplate(const std::array<HexFeatureCollection, 3>& collection, int level,
                                         float hash, float choice);

 private:
  Engine::Object* Place(const std::string& name);
};

}  // namespace Kelvarin::Hex
