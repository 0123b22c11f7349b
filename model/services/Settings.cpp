/*
 * Keeps the player's preferences in static fields and mirrors them to two key-value stores that
 * the caller supplies. Attach comes first: it binds the stores and resets the fields, and
 * LoadPlayerPrefs then copies stored values over those defaults. Each setter changes its field
 * before it writes, so the running game sees the new value even when no store is bound or the save
 * fails. The bound stores and the environment are file-level state without locking.
 */
#include "model/services/Settings.h"

#include <algorithm>
#include <array>

#include "model/services/DevLog.h"

namespace Kelvarin::Game {

namespace {

// Both pointers are borrowed: null until Attach sets them, and nothing here deletes them.
Engine::Preferences* gPrefs = nullptr;
Engine::SecretStore* gSecrets = nullptr;
Engine::Environment gEnvironment;

// Serves both stores. A failed save is only logged; the caller is not told, and the field keeps
// its new value.
void SaveStore(Engine::Preferences* store) {
  if (store && !store->Save()) DevLog("Settings: the preferences could not be saved", Engine::LogLevel::Warning);
}

void StoreInt(const std::string& key, int value) {
  if (!gPrefs) return;
  gPrefs->SetInt(key, value);
  SaveStore(gPrefs);
}

void StoreFloat(const std::string& key, float value) {
  if (!gPrefs) return;
  gPrefs->SetFloat(key, value);
  SaveStore(gPrefs);
}

void StoreString(const std::string& key, const std::string& value) {
  if (!gPrefs) return;
  gPrefs->SetString(key, value);
  SaveStore(gPrefs);
}

// The field doubles as the fallback: without a store or a stored key it keeps the default it
// already holds. The other loaders below work the same way.
void LoadInt(const std::string& key, int& field) {
  if (gPrefs && gPrefs->HasKey(key)) field = gPrefs->GetInt(key, field);
}

void LoadFlag(const std::string& key, bool& field) {
  // Flags are stored as integers, and anything but 0 reads as true, so a stored 2 also turns the
  // flag on.
  if (gPrefs && gPrefs->HasKey(key)) field = gPrefs->GetInt(key, field ? 1 : 0) != 0;
}

void LoadFloat(const std::string& key, float& field) {
  if (gPrefs && gPrefs->HasKey(key)) field = gPrefs->GetFloat(key, field);
}

void LoadString(const std::string& key, std::string& field) {
  if (gPrefs && gPrefs->HasKey(key)) field = gPrefs->GetString(key, field);
}

void LoadSecret(const std::string& key, std::string& field) {
  if (gSecrets && gSecrets->HasKey(key)) field = gSecrets->GetString(key, field);
}

}  // namespace

void Settings::Attach(Engine::Preferences* preferences, Engine::SecretStore* secrets,
                      Engine::Environment environment) {
  gPrefs = preferences;
  gSecrets = secrets;
  gEnvironment = std::move(environment);
  // The in-class initialisers run only once per process, so the defaults are set again here;
  // otherwise a second Attach would carry over values from the earlier stores. Keep the two sets
  // equal.
  apiKey.clear();
  tokenId = 0;
  token.clear();
  lastEmail.clear();
  language = "en";
  name.clear();
  soundVolume = 1.0f;
  musicVolume = 1.0f;
  showGrid = true;
  useShadow = true;
  showResOnMap = true;
  lowPoly = true;
  antiAliasing = false;
  autoSave = 1;
  resourcesAnimated = false;
  srvPort = Global::srvPort;
  isLoaded = false;
}

void Settings::LoadPlayerPrefs() {
  if (isLoaded) return;
  LoadString(playerPref_lastEmail, lastEmail);
  LoadInt(playerPref_apiId, tokenId);
  LoadSecret(playerPref_token, token);
  // LoadString is not enough here, because a missing key calls for an action of its own and not
  // just for keeping the default.
  if (gPrefs && gPrefs->HasKey(playerPref_language)) {
    language = gPrefs->GetString(playerPref_language, language);
  } else {
    // An empty environment must not be called; it yields an empty locale, which LanguageCodeFor
    // turns into "en". SetLanguage then stores the choice, so later runs find the key and stop
    // following the system locale.
    const std::string locale = gEnvironment ? SystemLocale(gEnvironment) : std::string();
    SetLanguage(LanguageCodeFor(locale));
  }
  LoadString(playerPref_name, name);
  LoadFloat(playerPref_soundVolume, soundVolume);
  LoadFloat(playerPref_musicVolume, musicVolume);
  LoadFlag(playerPref_showGrid, showGrid);
  LoadFlag(playerPref_useShadow, useShadow);
  LoadFlag(playerPref_showResOnMap, showResOnMap);
  LoadFlag(playerPref_lowPoly, lowPoly);
  LoadFlag(playerPref_antialiasing, antiAliasing);
  LoadInt(playerPref_autosave, autoSave);
  LoadFlag(playerPref_resourcesAnimated, resourcesAnimated);
  LoadSecret(playerPref_apiKey, apiKey);
  // LoadInt accepts whatever number is stored, so it goes to a local first: a stored 70000 never
  // reaches srvPort.
  int port = srvPort;
  LoadInt(playerPref_gamePort, port);
  // A port no socket can take keeps the default.
  if (port >= 1 && port <= 65535) srvPort = port;
  isLoaded = true;
}

void Settings::SetLanguage(std::string value) {
  language = std::move(value);
  // The argument has been moved from by now, so the write has to take the field.
  StoreString(playerPref_language, language);
}

void Settings::SetSoundVolume(float value) {
  soundVolume = value;
  StoreFloat(playerPref_soundVolume, value);
}

void Settings::SetMusicVolume(float value) {
  musicVolume = value;
  StoreFloat(playerPref_musicVolume, value);
}

void Settings::SetLastEmail(std::string value) {
  lastEmail = std::move(value);
  StoreString(playerPref_lastEmail, lastEmail);
}

void Settings::SetTokenId(int value) {
  tokenId = value;
  StoreInt(playerPref_apiId, value);
}

void Settings::SetToken(std::string value) {
  token = std::move(value);
  // StoreString writes to the plain preferences, so the token takes its own path to the protected
  // store.
  if (!gSecrets) return;
  gSecrets->SetString(playerPref_token, token);
  SaveStore(gSecrets);
}

void Settings::SetName(std::string value) {
  name = std::move(value);
  StoreString(playerPref_name, name);
}

void Settings::SetShowGrid(bool value) {
  showGrid = value;
  StoreInt(playerPref_showGrid, value ? 1 : 0);
}

void Settings::SetUseShadow(bool value) {
  useShadow = value;
  StoreInt(playerPref_useShadow, value ? 1 : 0);
}

void Settings::SetShowResOnMap(bool value) {
  showResOnMap = value;
  StoreInt(playerPref_showResOnMap, value ? 1 : 0);
}

void Settings::SetLowPoly(bool value) {
  lowPoly = value;
  StoreInt(playerPref_lowPoly, value ? 1 : 0);
}

void Settings::SetAntiAliasing(bool value) {
  antiAliasing = value;
  StoreInt(playerPref_antialiasing, value ? 1 : 0);
}

void Settings::SetAutoSave(int value) {
  autoSave = value;
  StoreInt(playerPref_autosave, value);
}

void Settings::SetResourcesAnimated(bool value) {
  resourcesAnimated = value;
  StoreInt(playerPref_resourcesAnimated, value ? 1 : 0);
}

std::string Settings::LanguageCodeFor(std::string_view systemLocale) {
  // "pt_BR.UTF-8", "zh-Hant", "de@euro": the language is what comes before any of these.
  const std::size_t cut = systemLocale.find_first_of("_.@-");
  // Without a separator cut is npos and the whole name is taken, so "C" becomes "c", matches
  // nothing and gives "en".
  std::string lang(systemLocale.substr(0, cut));
  // Changes ASCII letters only, independent of the C locale: 'D' (68) becomes 'd' (100).
  std::transform(lang.begin(), lang.end(), lang.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  // "en" is left out because it is the result for everything that does not match.
  static constexpr std::array<std::string_view, 12> kSupported = {
      "zh", "nl", "fr", "de", "it", "ja", "ko", "pl", "pt", "ru", "es", "tr"};
  for (std::string_view code : kSupported)
    if (lang == code) return lang;
  return "en";
}

std::string Settings::SystemLocale(const Engine::Environment& environment) {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (auto v = environment(var)) return *v;
  return {};
}

}  // namespace Kelvarin::Game
