#pragma once
// VDNAPI: the client of the account web service. Registration, log-in by e-mail and
// password, by the stored session token or by the store channel's user id, the world
// servers list, the service's status and password resets; each one blocking call through
// WebAPI on the caller's (main) thread.
//
// The session (tokenId) and the logged-in user (connectedUser) live here. The token is
// kept in the settings' protected store only. Secrets never reach a log: nothing here
// logs a URL, and the texts handed back for display have the token blanked out. A
// password given to a call is wiped from the caller's User when the call returns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codec/Bytes.h"
#include "codec/Json.h"
#include "net/web/WebAPI.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin::Net {

struct TokenId {
  int id = 0;
  std::string token;
  static TokenId FromJson(const Codec::JsonValue& json);
};

struct User {
  int id = 0;
  std::optional<std::string> name, email, password, country, language, token, xiaomi_Id;
  std::string lastConnection = "0001-01-01T00:00:00";
  UserRelationEnum relationStatus = UserRelationEnum::Unknown;
  std::vector<User> friends;  // never in JSON
  bool isConnected = false;

  // The service's answer form: every JSON field by its name; missing ones stay unset.
  static User FromJson(const Codec::JsonValue& json);
  // The chat's form: only "id", "name", "country" and "language".
  static User FromChatJson(const Codec::JsonValue& json);
  // The request body: the keys in the service's order, unset texts as null.
  std::string ToJson() const;
  // Every field except friends and isConnected.
  void CopyTo(User& dest) const;
};

enum class ServerStatus { Down = 0, Up = 1, Busy = 2 };

struct WorldServer {
  int id = 0;
  std::string name, dnsName, ipV4, ipV6;
  ServerStatus status = ServerStatus::Down;
  std::uint8_t loadLevel = 0;
  Codec::Bytes icon;  // an image (PNG or JPEG); Base64 in the JSON
  std::string message;
  static WorldServer FromJson(const Codec::JsonValue& json);
};

class VDNAPI {
 public:
  // Deployment settings. The base address is scheme, host and port; the paths of the
  // calls are appended to it.
  static inline std::string baseUrl = "https://api.kelvarin.com";
  static inline int timeOutMs = 15000;

  static inline TokenId tokenId;
  static inline std::optional<User> connectedUser;
  // Told on the main thread after each login and after each failed one that dropped the
  // session (the main menu's chat connects for the new user, or closes).
  static inline std::function<void()> sessionChanged;

  // Each gives nothing on success, else the text to show.
  static std::optional<std::string> Register(User& user);
  static std::optional<std::string> ConnectWithCredential(User& user);
  static std::optional<std::string> ConnectWithToken();
  // The store channel's login sends its user id alone, as the service expects it.
  static std::optional<std::string> ConnectWithMiUser(const std::string& xiaomi_Id);
  static std::optional<std::string> CreateXiaomiUser(User& user);

  // The whole result: the caller shows "Error: " and its error when status is not 200.
  static WebAPIResponse<std::vector<WorldServer>> GetServers();
  static bool GetStatus();
  static bool ResetPassword(User& user);
  static bool ChangePassword(int code, User& user);

  static bool IsConnected() { return tokenId.id > 0 && !tokenId.token.empty(); }
  // Restores the stored session without checking it.
  static void Init();
  // Back to the state of a fresh start (tests, and a new run of the menu).
  static void Reset();

  // `text` with every appearance of the session token and of `secret` blanked out.
  static std::string Scrub(std::string text, const std::string& secret = {});
};

}  // namespace Kelvarin::Net
