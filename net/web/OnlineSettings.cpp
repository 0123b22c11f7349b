#include "net/web/OnlineSettings.h"

#include "model/services/DevLog.h"
#include "net/web/OnlinePlay.h"
#include "net/web/VDNAPI.h"
#include "net/web/WebAPI.h"

namespace Kelvarin::Net {

void ApplyOnlineSettings(const Engine::Preferences& preferences) {
  if (preferences.HasKey("vdn_api_url")) {
    std::string url = preferences.GetString("vdn_api_url");
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
      VDNAPI::baseUrl = url;
    else
      Game::DevLog("Online: vdn_api_url is not an http or https address; the default stays",
                   Engine::LogLevel::Warning);
  }
  if (preferences.HasKey("vdn_ca_bundle")) WebAPI::SetCaBundle(preferences.GetString("vdn_ca_bundle"));
  if (preferences.HasKey("vdn_game_port")) {
    const int port = preferences.GetInt("vdn_game_port", OnlinePlay::gamePort);
    if (port >= 1 && port <= 65535)
      OnlinePlay::gamePort = port;
    else
      Game::DevLog("Online: vdn_game_port is out of range; the default stays", Engine::LogLevel::Warning);
  }
}

}  // namespace Kelvarin::Net
