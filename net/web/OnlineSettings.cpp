/*
 * Copies stored preferences into the static settings of the web clients, overwriting a built-in
 * value only when its key exists. Those statics are read when a request or connection is made, so
 * this has to run before the first one that should use them.
 */
#include "net/web/OnlineSettings.h"

#include "model/services/DevLog.h"
#include "net/web/DropBoxClient.h"
#include "net/web/OnlinePlay.h"
#include "net/web/VDNAPI.h"
#include "net/web/WebAPI.h"

namespace Kelvarin::Net {

namespace {

// An http or https address stored under `key`, without its trailing slashes, in `target`.
void ReadAddress(const Engine::Preferences& preferences, const char* key, std::string& target) {
  // A missing key is normal and stays silent; only a stored but unusable address is logged.
  if (!preferences.HasKey(key)) return;
  std::string url = preferences.GetString(key);
  while (!url.empty() && url.back() == '/') url.pop_back();
  // The prefix test is case-sensitive, and an empty text fails it. Trailing slashes are gone by
  // now because VDNAPI appends paths that begin with one.
  if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
    target = url;
  else
    Game::DevLog(std::string("Online: ") + key + " is not an http or https address; the default stays",
                 Engine::LogLevel::Warning);
}

}  // namespace

void ApplyOnlineSettings(const Engine::Preferences& preferences, const Engine::Preferences* secrets) {
  ReadAddress(preferences, "vdn_api_url", VDNAPI::baseUrl);
  ReadAddress(preferences, "vdn_dropbox_authorize_host", DropBoxClient::authorizeHost);
  ReadAddress(preferences, "vdn_dropbox_api_host", DropBoxClient::apiHost);
  ReadAddress(preferences, "vdn_dropbox_content_host", DropBoxClient::contentHost);
  if (preferences.HasKey("vdn_dropbox_app_key")) DropBoxClient::appKey = preferences.GetString("vdn_dropbox_app_key");
  // The secret is read from the second store alone, which may be null.
  if (secrets && secrets->HasKey("vdn_dropbox_app_secret"))
    DropBoxClient::appSecret = secrets->GetString("vdn_dropbox_app_secret");
  if (preferences.HasKey("vdn_ca_bundle")) WebAPI::SetCaBundle(preferences.GetString("vdn_ca_bundle"));
  if (preferences.HasKey("vdn_game_port")) {
    // A stored 70000 is logged and gamePort keeps its value.
    const int port = preferences.GetInt("vdn_game_port", OnlinePlay::gamePort);
    if (port >= 1 && port <= 65535)
      OnlinePlay::gamePort = port;
    else
      Game::DevLog("Online: vdn_game_port is out of range; the default stays", Engine::LogLevel::Warning);
  }
}

}  // namespace Kelvarin::Net
