#pragma once
// Where the world asked the map camera to go. The world asks headless too (a fight
// shown, a unit selected, a notification tapped); the drawn map camera follows each
// request it has not followed yet. Everything is held by handle: the map or the object
// may go before the camera follows.
#include "engine/Handle.h"

namespace Kelvarin::Engine {
class Object;
}
namespace Kelvarin::Hex {
class HexCell;
}

namespace Kelvarin::Game {

class CameraRequests {
 public:
  // Either an object or a cell (an object when both are given), over `seconds` (0: at once).
  void Ask(Engine::Object* object, const Hex::HexCell* cell, float seconds);

  // Each request is counted, so that the drawn camera follows every one, even one to the
  // same place as the last.
  int Count() const { return count_; }
  // The last request's cell; empty when it went to an object.
  const Hex::HexCell* ToCell() const { return toCell_.Get(); }
  // The last object asked for, kept across requests for a cell (the start-up's view).
  Engine::Object* Target() const { return target_.Get(); }
  // The last cell asked for, kept across requests for an object.
  const Hex::HexCell* LastCell() const { return lastCell_.Get(); }
  void ForgetLastCell() { lastCell_ = {}; }
  // The last request's glide in seconds; 0: at once.
  float Glide() const { return glide_; }

 private:
  Engine::Handle<Engine::Object> target_;
  Engine::Handle<const Hex::HexCell> lastCell_;
  Engine::Handle<const Hex::HexCell> toCell_;
  int count_ = 0;
  float glide_ = 0;
};

}  // namespace Kelvarin::Game
