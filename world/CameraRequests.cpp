/*
 * Records the latest camera request: a null object or cell keeps target_ or lastCell_, but toCell_
 * is always overwritten.
 */
#include "world/CameraRequests.h"

#include "engine/Object.h"
#include "model/hex/HexCell.h"

namespace Kelvarin::Game {

void CameraRequests::Ask(Engine::Object* object, const Hex::HexCell* cell, float seconds) {
  if (object) target_ = object;
  if (cell) lastCell_ = cell;
  toCell_ = cell;
  glide_ = seconds;
  ++count_;
}

}  // namespace Kelvarin::Game
