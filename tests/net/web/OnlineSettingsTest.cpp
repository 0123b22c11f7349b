/*
 * Checks how stored preferences are carried into the static settings of the web clients. The tests
 * write values into preference files in a temporary folder, call ApplyOnlineSettings and read the
 * statics back. Because those statics are shared by the whole process, each test puts back or
 * clears what it changed. The checks are EXPECTs, so a failed one still lets the clean-up at the
 * end run.
 */
#include "net/web/OnlineSettings.h"

#include <gtest/gtest.h>

#include "net/web/DropBoxClient.h"
#include "net/web/OnlinePlay.h"
#include "net/web/VDNAPI.h"
#include "net/web/WebAPI.h"
#include "tests/net/web/WebStandIn.h"

namespace Kelvarin::Net {
namespace {

// The rows build on each other: a rejected value leaves the one in force, so rows two and three
// still expect what row one set. Row one loses its trailing slash and gives port 7000. Then ftp
// and port 0 are refused, as are an address without a scheme and port 70000, while 65535, the
// highest port, is accepted.
TEST(OnlineSettings, StoredAddressesReplaceTheDefaultsOnlyWhenUsable) {
  const std::string url = VDNAPI::baseUrl;
  const int port = OnlinePlay::gamePort;
  TestWeb::TempFolder folder("vdn-online-settings");
  Engine::Preferences prefs(folder.File("prefs.txt"));

  ApplyOnlineSettings(prefs);
  EXPECT_EQ(VDNAPI::baseUrl, "https://api.kelvarin.com") << "nothing stored: the shipped address";
  EXPECT_EQ(OnlinePlay::gamePort, 42495);

  struct Case {
    std::string url;
    int port;
    std::string wantUrl;
    int wantPort;
  };
  for (const Case& c : {Case{"https://127.0.0.1:8443/", 7000, "https://127.0.0.1:8443", 7000},
                        Case{"ftp://127.0.0.1", 0, "https://127.0.0.1:8443", 7000},
                        Case{"127.0.0.1:80", 70000, "https://127.0.0.1:8443", 7000},
                        Case{"http://127.0.0.1:8080", 65535, "http://127.0.0.1:8080", 65535}}) {
    SCOPED_TRACE(c.url);
    prefs.SetString("vdn_api_url", c.url);
    prefs.SetInt("vdn_game_port", c.port);
    ApplyOnlineSettings(prefs);
    EXPECT_EQ(VDNAPI::baseUrl, c.wantUrl);
    EXPECT_EQ(OnlinePlay::gamePort, c.wantPort);
  }
  prefs.SetString("vdn_ca_bundle", "/etc/ssl/private-ca.pem");
  ApplyOnlineSettings(prefs);
  EXPECT_EQ(WebAPI::CaBundle(), "/etc/ssl/private-ca.pem");

  WebAPI::SetCaBundle("");
  VDNAPI::baseUrl = url;
  OnlinePlay::gamePort = port;
}

// Two stores are passed so that the origin of a value can be seen: the app secret is written to
// both with different texts, and the result must be the one from the second store.
TEST(OnlineSettings, TheCloudIsConfiguredFromThePreferencesAndItsSecretFromTheProtectedStore) {
  TestWeb::TempFolder folder("vdn-cloud-settings");
  Engine::Preferences prefs(folder.File("prefs.txt"));
  Engine::Preferences secrets(folder.File("secrets.txt"));
  // As the program starts: nothing set in the source.
  DropBoxClient::authorizeHost.clear();
  DropBoxClient::apiHost.clear();
  DropBoxClient::contentHost.clear();
  DropBoxClient::appKey.clear();
  ApplyOnlineSettings(prefs, &secrets);
  EXPECT_TRUE(DropBoxClient::apiHost.empty() && DropBoxClient::appKey.empty()) << "nothing stored: no cloud";
  EXPECT_FALSE(DropBoxClient::Authorize()) << "an unconfigured cloud never opens a page";

  prefs.SetString("vdn_dropbox_authorize_host", "https://127.0.0.1:9443/");
  prefs.SetString("vdn_dropbox_api_host", "https://127.0.0.1:9444");
  // The file scheme is refused, and as contentHost was cleared above, it stays empty instead of
  // keeping an older address.
  prefs.SetString("vdn_dropbox_content_host", "file:///etc/passwd");
  prefs.SetString("vdn_dropbox_app_key", "abc123");
  prefs.SetString("vdn_dropbox_app_secret", "not-here");  // a secret in the preferences is ignored
  secrets.SetString("vdn_dropbox_app_secret", "s3cret");
  ApplyOnlineSettings(prefs, &secrets);
  EXPECT_EQ(DropBoxClient::authorizeHost, "https://127.0.0.1:9443");
  EXPECT_EQ(DropBoxClient::apiHost, "https://127.0.0.1:9444");
  EXPECT_TRUE(DropBoxClient::contentHost.empty()) << "only http and https addresses";
  EXPECT_EQ(DropBoxClient::appKey, "abc123");
  EXPECT_EQ(DropBoxClient::appSecret, "s3cret");

  // contentHost is left out because the check above already expects it to be empty.
  DropBoxClient::authorizeHost.clear();
  DropBoxClient::apiHost.clear();
  DropBoxClient::appKey.clear();
  DropBoxClient::appSecret.clear();
}

}  // namespace
}  // namespace Kelvarin::Net
