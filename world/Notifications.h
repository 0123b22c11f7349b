#pragma once
// The one-line message a tap on a notification shows, by kind, as the user sees the
// event: his own wonder or another's, his spy or a foreign one, the names of players he
// has never met hidden. Texts are translated, then filled; a format without its
// argument or with a stray brace shows as it is, never fails.
#include <cstddef>
#include <string>

#include "model/EnumTypes.h"
#include "world/HexWorldCombat.h"

namespace Kelvarin::Game {

class HexWorld;
class Player;

// The icon of the rules catalogue a kind shows; None for None.
IconTypeEnum NotificationIcon(NotificationTypeEnum type);

// A tap on the row's icon `index` (oldest first): ignored (false) during an end of turn
// or a fight; otherwise the camera goes to the event's cell when the user sees it, the
// message (if any) is shown, a promotion selects its unit, and the icon goes.
bool SelectNotification(HexWorld& world, std::size_t index);

// Empty when the kind shows no message or its city or technology is missing.
std::string NotificationMessage(const WorldNotification& notification, int value, const Player* user);

}  // namespace Kelvarin::Game
