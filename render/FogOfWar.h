#pragma once
// What the fog of war lets the user see of the map: whatever stands on a cell the user's
// player has not seen (a rival's card or badge, a territory's border) is not drawn, so
// the fog gives no position away. It reads the party's user of the moment, so after a
// hot-seat hand-over the next frame follows the new user's sight.

namespace Kelvarin::Hex {

class HexCell;

// True without fog of war, without a party or a user, and for a cell the user has seen.
bool UserHasSeen(const HexCell* cell);

// The fog's drawing queue: after every transparent piece of the map (territory borders,
// the zone, shields), so that the cloud covers what lies under it.
inline constexpr int kFogQueue = 3100;

}  // namespace Kelvarin::Hex
