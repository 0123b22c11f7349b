/*
 * Opens four screens on the given stack from their layout paths and folds the outcomes into one
 * flag.
 */
#include "ui/screens/diplomacy/DiplomacyScreens.h"

#include "ui/common/ScreenStack.h"
#include "ui/screens/diplomacy/UIDiplomacies.h"
#include "ui/screens/diplomacy/UIDiplomacy.h"
#include "ui/screens/players/UIPlayers.h"
#include "ui/screens/trade/UITrade.h"

namespace Kelvarin::UI {

bool OpenDiplomacyScreens(ScreenStack& stack) {
  bool ok = stack.Open<UITrade>("screens/trade/Trade") != nullptr;
  // Open stands before `&& ok`, so an earlier failure does not skip it.
  ok = stack.Open<UIDiplomacy>("screens/diplomacy/Diplomacy") != nullptr && ok;
  ok = stack.Open<UIDiplomacies>("screens/diplomacy/Relations") != nullptr && ok;
  ok = stack.Open<UIPlayers>("screens/players/Players") != nullptr && ok;
  return ok;
}

}  // namespace Kelvarin::UI
