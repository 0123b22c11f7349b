#include "render/FogOfWar.h"

#include "model/hex/HexCell.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"

namespace Kelvarin::Hex {

bool UserHasSeen(const HexCell* cell) {
  const Game::Party* party = Game::Global::party.get();
  if (!party || !party->worldParam.useFogOfWar) return true;
  const Game::Player* user = party->userPlayer.get();
  // An observer's game (computer players only) has nobody to hide anything from.
  if (!user || user->visibility.empty()) return true;
  if (!cell || cell->index < 0) return false;
  const auto i = static_cast<std::size_t>(cell->index);
  return i < user->visibility.size() && user->visibility[i];
}

}  // namespace Kelvarin::Hex
