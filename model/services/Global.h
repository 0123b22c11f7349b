#pragma once
// Application-wide state: versions, ports, rule constants, the player colours, the data
// folders, the log file and the one current party.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/services/Color.h"

namespace Kelvarin::Game {

class Party;

class Global {
 public:
  static std::string DefaultPersistentDataPath();

  static inline const std::string mapVersion = "2.0";
  static inline const std::string saveGameVersion = "2.8";
  static inline const std::string serverVersion = "2.5";
  static inline const std::string vdsServerVersion = "1.0";
  static inline bool buildForStoreChannel = false;
  // The current game. The party's own module creates the start-up party (its
  // constructor reads nothing of Global); the main menu resets it.
  static inline std::shared_ptr<Party> party;
  static inline const int srvPort = 42495;
  static inline const int chatSrvPort = 42485;
  // First address of the account service's host, as text; empty until GetServerIP.
  static inline std::string apiIP;
  static inline const int srvVDSPort = 7636;
  static inline const int minCityDistance = 2;
  static inline const int cityBaseHP = 24;
  static inline const int constructCostRatio = 4;
  static inline bool compressSave = true;
  static inline int systemMemorySize = 0;  // megabytes
  static const std::vector<Color> playerColors;
  // The folder the platform keeps the game's data in (the engine's data folder, as the
  // environment gives it); the program sets it from its options at start-up with
  // SetPersistentDataFolder, which rebuilds the three paths below.
  static inline std::string persistentDataPath = DefaultPersistentDataPath();
  static inline std::string tempFolder = persistentDataPath + "/TempData";
  static inline std::string savedGameFolder = persistentDataPath + "/SavedGame";
  static inline std::string errorLogFile = persistentDataPath + "/log.txt";
  static inline bool isDebug = false;

  // The account service's host name: a deployment setting.
  static inline std::string apiHost = "api.kelvarin.com";

  static void SetPersistentDataFolder(std::string folder);

  // Certificates are checked by the platform's standard verification; there is nothing
  // to switch off or pin here.
  static void InitHttps();

  // Resolves apiHost into apiIP. Never throws: a failure shows only in the developer
  // log ("GetServerIP Error: ...") and leaves apiIP as it was.
  static void GetServerIP();
  // The name resolver GetServerIP uses: the addresses of a host name as texts, in the
  // resolver's order; throws std::runtime_error with the resolver's message on failure.
  using Resolver = std::function<std::vector<std::string>(const std::string& host)>;
  static std::vector<std::string> SystemResolve(const std::string& host);
  static void SetResolver(Resolver resolver);  // nullptr puts the system's back

  // Creates tempFolder, then savedGameFolder, when missing. A failure reaches the
  // caller (std::filesystem::filesystem_error).
  static void CheckFolders();

  // Appends "version - yyyy-MM-dd HH:mm:ss" (UTC) and the message, as two lines, to
  // errorLogFile. Never fails towards the caller; any thread.
  static void WriteLog(std::string_view message);
};

}  // namespace Kelvarin::Game
