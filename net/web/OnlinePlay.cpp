/*
 * Starts an online flow on the game client and reports a failure as a text for the caller to show.
 * CreateParty, JoinParty and ListSavedParties each run Open first and send their single request
 * only when it gives no error. An empty result means the request was handed to the client, not
 * that the server has answered.
 */
#include "net/web/OnlinePlay.h"

#include "model/party/Player.h"
#include "model/services/Utils.h"
#include "net/VDNClient.h"

namespace Kelvarin::Net {

// The checks on local values come first and the network last. The port is tested here as well
// because gamePort is a public setting that other code can write.
std::optional<std::string> OnlinePlay::Open(VDNClient& client, const WorldServer& server,
                                            const Game::Player& me) {
  if (!VDNAPI::IsConnected()) return std::string("Not connected");
  if (server.status != ServerStatus::Up) return std::string("Server not available");
  if (gamePort < 1 || gamePort > 65535) return std::string("Invalid game port");
  const auto address = Utils::IPv4Address::Parse(server.ipV4);
  if (!address) return std::string("Invalid server address");
  // A client that is already connected skips Connect and goes straight to InitPlayer.
  if (!client.IsConnected() && !client.Connect(*address, gamePort)) return std::string("Cannot connect to the server");
  client.InitPlayer(me);
  return std::nullopt;
}

std::optional<std::string> OnlinePlay::CreateParty(VDNClient& client, const WorldServer& server,
                                                   const Game::Player& me) {
  if (auto error = Open(client, server, me)) return error;
  client.CreateParty();
  return std::nullopt;
}

std::optional<std::string> OnlinePlay::JoinParty(VDNClient& client, const WorldServer& server,
                                                 const Game::Player& me, std::string_view partyId) {
  // Tested before Open, so an empty id opens no connection.
  if (partyId.empty()) return std::string("No party");
  if (auto error = Open(client, server, me)) return error;
  client.JoinParty(partyId);
  return std::nullopt;
}

std::optional<std::string> OnlinePlay::ListSavedParties(VDNClient& client, const WorldServer& server,
                                                        const Game::Player& me) {
  if (auto error = Open(client, server, me)) return error;
  client.GetSavedParties();
  return std::nullopt;
}

}  // namespace Kelvarin::Net
