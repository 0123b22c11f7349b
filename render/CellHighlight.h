#pragma once
// Marks the cell the player last tapped with a bright ring on its flat top and logs the
// cell's place, so a tap shows what it hit on a map shown without the game's interface
// (whose map taps take the taps over once they are there).
#include <memory>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "render/HexMapCamera.h"

namespace Kelvarin::Hex {

class HexCell;

class CellHighlight : public Engine::Component, public MapTapSlot {
 public:
  // Height of the ring over the ground or water it lies on: enough to stay clear of the
  // terrain's own faces without floating visibly.
  static constexpr float kLift = 0.5f;

  Engine::Color color{1.0f, 0.85f, 0.1f, 1};

  // Takes the map's taps for as long as it lives (or until other map taps register).
  void Follow();
  void CellTapped(HexCell& cell) override { Show(cell); }
  void CellDoubleTapped(HexCell&) override {}
  void Show(HexCell& cell);
  void Clear();
  HexCell* Cell() const { return cell_.Get(); }
  const std::shared_ptr<Engine::Mesh>& RingMesh() const { return mesh_; }

 protected:
  void OnUpdate() override;

 private:
  void Build(const HexCell& cell);

  Engine::Handle<HexCell> cell_;
  std::shared_ptr<Engine::Mesh> mesh_;
  std::shared_ptr<Engine::Material> material_;
};

}  // namespace Kelvarin::Hex
