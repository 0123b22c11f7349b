#pragma once
// The one-line message a tap on a notification shows, by kind, as the user sees the
// event: his own wonder or another's, his spy or a foreign one, the names of players he
// has never met hidden. Texts are translated, then filled; a format without its
// argument or with a stray brace shows as it is, never fails.
#include <string>

#include "world/HexWorldCombat.h"

namespace Kelvarin::Game {

class Player;

// Empty when the kind shows no message or its city or technology is missing.
std::string NotificationMessage(const WorldNotification& notification, int value, const Player* user);

}  // namespace Kelvarin::Game
