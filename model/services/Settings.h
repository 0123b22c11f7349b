#pragma once
// The player's preferences: account session, display name, language, volumes, display
// options and the autosave period. LoadPlayerPrefs fills the fields once at start-up;
// every setter changes its field and writes the store at once.
//
// Secrets never go to the plain preference file: the login token and the account
// service's API key live in the protected store (readable by the user only).
#include <string>
#include <string_view>

#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "model/services/Global.h"

namespace Kelvarin::Game {

class Settings {
 public:
  static inline const std::string playerPref_apiId = "vdn_api_id";
  static inline const std::string playerPref_token = "vdn_token";  // protected store
  static inline const std::string playerPref_lastEmail = "vdn_last_email";
  static inline const std::string playerPref_language = "vdn_language";
  static inline const std::string playerPref_name = "vdn_name";
  static inline const std::string playerPref_soundVolume = "vdn_sound_volume";
  static inline const std::string playerPref_musicVolume = "vdn_music_volume";
  static inline const std::string playerPref_showGrid = "vdn_show_grid";
  static inline const std::string playerPref_useShadow = "vdn_use_shadow";
  static inline const std::string playerPref_showResOnMap = "vdn_show_resonmap";
  static inline const std::string playerPref_lowPoly = "vdn_lowpoly";
  static inline const std::string playerPref_antialiasing = "vdn_antialiasing";
  static inline const std::string playerPref_autosave = "vdn_autosave";
  static inline const std::string playerPref_resourcesAnimated = "vdn_resources_animated";
  // The game port (1 to 65535): the LAN host listens on it, the lobby's devices and the
  // online world servers are reached on it.
  static inline const std::string playerPref_gamePort = "vdn_game_port";
  // The deployment puts the account service's key here, in the protected store.
  static inline const std::string playerPref_apiKey = "vdn_api_key";

  // The account service's API key (a 36-character GUID text), sent in the
  // Authorization header. A deployment setting without a built-in value; never logged.
  static inline std::string apiKey;

  static inline int tokenId = 0;
  static inline std::string token;
  static inline std::string lastEmail;
  static inline std::string language = "en";
  static inline std::string name;
  static inline float soundVolume = 1.0f;
  static inline float musicVolume = 1.0f;
  static inline bool showGrid = true;
  static inline bool useShadow = true;
  static inline bool showResOnMap = true;
  static inline bool lowPoly = true;
  static inline bool antiAliasing = false;
  static inline int autoSave = 1;  // turns between autosaves
  static inline bool resourcesAnimated = false;
  // So that two games can be tried side by side on one machine, or a busy port changed.
  static inline int srvPort = Global::srvPort;

  static inline bool isLoaded = false;

  // Binds the stores of this run (they must outlive their use here) and the
  // environment the system language is read from. Puts every field back to its
  // default and clears isLoaded: the next LoadPlayerPrefs reads these stores.
  // Without stores, loads read nothing and setters only change the fields.
  static void Attach(Engine::Preferences* preferences, Engine::SecretStore* secrets,
                     Engine::Environment environment = Engine::SystemEnvironment());

  // Once per run: every stored key replaces its default; a missing language is
  // chosen from the system's and stored at once.
  static void LoadPlayerPrefs();

  static void SetLanguage(std::string value);
  static void SetSoundVolume(float value);
  static void SetMusicVolume(float value);
  static void SetLastEmail(std::string value);
  static void SetTokenId(int value);
  static void SetToken(std::string value);
  static void SetName(std::string value);
  static void SetShowGrid(bool value);
  static void SetUseShadow(bool value);
  static void SetShowResOnMap(bool value);
  static void SetLowPoly(bool value);
  static void SetAntiAliasing(bool value);
  static void SetAutoSave(int value);
  static void SetResourcesAnimated(bool value);

  // The game's language code for a POSIX locale name ("pt_BR.UTF-8" gives "pt"):
  // one of zh nl fr de it ja ko pl pt ru es tr, else "en".
  static std::string LanguageCodeFor(std::string_view systemLocale);
  // The system's message locale from LC_ALL, LC_MESSAGES, then LANG.
  static std::string SystemLocale(const Engine::Environment& environment);
};

}  // namespace Kelvarin::Game
