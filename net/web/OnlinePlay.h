#pragma once
// Online play: the protocol client on one of the account's world servers. Each entry
// point checks that the device is logged in and that the chosen server is up with a
// readable IPv4 address, connects to it on the game port, registers the account's
// player (C01) and sends the one request of its flow; the answers come as the client's
// events (PartyCreated, PartyJoined, SavedPartiesReceived, PartyDataReceived).
// The lobby screens call these once the server chooser has given a server.
#include <optional>
#include <string>
#include <string_view>

#include "model/services/Global.h"
#include "net/web/VDNAPI.h"

namespace Kelvarin::Game {
class Player;
}

namespace Kelvarin::Net {

class VDNClient;

class OnlinePlay {
 public:
  // The world servers' game port: a deployment setting.
  static inline int gamePort = Game::Global::srvPort;

  // Each gives nothing once its request went out, else the text to show.
  // A new online party of the current party (C02); its naming follows with C90.
  static std::optional<std::string> CreateParty(VDNClient& client, const WorldServer& server,
                                                const Game::Player& me);
  static std::optional<std::string> JoinParty(VDNClient& client, const WorldServer& server,
                                              const Game::Player& me, std::string_view partyId);
  // The account's saved online parties (C91); a row's game is then asked with C92.
  static std::optional<std::string> ListSavedParties(VDNClient& client, const WorldServer& server,
                                                     const Game::Player& me);

  // Connects and registers; the shared first steps of the three flows.
  static std::optional<std::string> Open(VDNClient& client, const WorldServer& server,
                                         const Game::Player& me);
};

}  // namespace Kelvarin::Net
