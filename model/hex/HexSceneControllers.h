#pragma once

// What the map asks of the two scene controllers that host it: the game scene's
// controller (world/) and the map editor's (generator/). The model sits below both, so
// it sees them only through these interfaces, which the real controllers implement and
// register as their scene's instance when their scene object is created. A controller
// that is destroyed without unregistering simply reads as absent.
//
// Knowing which controller exists tells the map which scene it is in: the game scene
// welds the map's east and west edges; the editor gives cells their starting-point icons;
// both hold back chunk rebuilds while a world is being generated.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace Kelvarin::Hex {

namespace detail {

// One registered controller: the component (for its life) and its interface.
template <class Interface>
class SceneInstance {
 public:
  template <class Controller>
  void Set(Controller& controller) {
    owner_ = Engine::Handle<Engine::Component>(static_cast<Engine::Component*>(&controller));
    iface_ = &controller;
  }
  void Clear(const Interface* which = nullptr) {
    if (which && which != Get()) return;
    owner_.Reset();
    iface_ = nullptr;
  }
  Interface* Get() const { return owner_ ? iface_ : nullptr; }

 private:
  Engine::Handle<Engine::Component> owner_;
  Interface* iface_ = nullptr;
};

}  // namespace detail

// The game scene's controller (HexWorld) as the map sees it.
class HexWorldInterface {
 public:
  virtual ~HexWorldInterface() = default;

  // Set from the start of the scene's start-up until its world is built.
  virtual bool IsGenerating() const = 0;

  // The controller of the current game scene, or nullptr outside it.
  static HexWorldInterface* Instance() { return instance_.Get(); }
  template <class Controller>
  static void SetInstance(Controller& controller) { instance_.Set(controller); }
  static void ClearInstance(const HexWorldInterface* which = nullptr) { instance_.Clear(which); }

 private:
  static inline detail::SceneInstance<HexWorldInterface> instance_;
};

// The map editor scene's controller (HexMapEditor) as the map sees it.
class HexMapEditorInterface {
 public:
  virtual ~HexMapEditorInterface() = default;

  virtual bool IsGenerating() const = 0;

  static HexMapEditorInterface* Instance() { return instance_.Get(); }
  template <class Controller>
  static void SetInstance(Controller& controller) { instance_.Set(controller); }
  static void ClearInstance(const HexMapEditorInterface* which = nullptr) {
    instance_.Clear(which);
  }

 private:
  static inline detail::SceneInstance<HexMapEditorInterface> instance_;
};

}  // namespace Kelvarin::Hex
