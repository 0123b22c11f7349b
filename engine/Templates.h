#pragma once

// Object templates: named recipes that Engine::Instantiate turns into new objects.
// A template is built by code (a function filling in a fresh root object) or from data
// (a TemplateNode tree naming component types registered with the engine).

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Kelvarin::Engine {

class Object;

struct TemplateProperties {
  std::map<std::string, std::string, std::less<>> values;

  bool Has(std::string_view key) const { return values.find(key) != values.end(); }
  std::string Get(std::string_view key, std::string fallback = {}) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
};

struct TemplateNode {
  struct ComponentSpec {
    std::string type;  // a name given to Engine::RegisterComponentType
    TemplateProperties properties;
  };

  std::string name;
  bool active = true;
  int layer = 0;
  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale = Vec3::One();
  std::vector<ComponentSpec> components;
  std::vector<TemplateNode> children;
};

// Fills in the root of a new instance (already named after the template): set its
// placement, add components and children. Callbacks of the new components (OnCreate,
// OnEnable) run after the builder returns, so they see the fields it set.
using TemplateBuilder = std::function<void(Object& root)>;

}  // namespace Kelvarin::Engine
