#include "net/web/VDNAPI.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "codec/Base64.h"
#include "engine/Preferences.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "tests/net/web/AccountStandIn.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
using Game::Settings;
using TestWeb::AccountStandIn;

// A file that cannot be opened gives an empty string, so finding a text proves that the file
// exists, while not finding it does not.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The calls wipe the password in the User they are given, so the tests build a new one for each
// attempt instead of using one twice.
User Credentials(std::string email, std::string password) {
  User u;
  u.email = std::move(email);
  u.password = std::move(password);
  return u;
}

// The account client against the stand-in, with this run's preference stores in a
// folder of their own and a current party whose user player takes the account.
class VDNAPITest : public ::testing::Test {
 protected:
  void SetUp() override {
    Attach();
    VDNAPI::Reset();
    VDNAPI::baseUrl = service.Base();
    // Set for each test because the slow-service test lowers this static to 300 ms.
    VDNAPI::timeOutMs = 15000;
    WebAPI::SetCaBundle(service.CaFile());
    Game::Global::party = std::make_shared<Game::Party>();
    Game::Global::party->userPlayer = std::make_shared<Game::Player>();
  }
  // Settings holds plain pointers to the two stores, so it is detached here, before the fixture's
  // members are destroyed.
  void TearDown() override {
    Settings::Attach(nullptr, nullptr);
    WebAPI::SetCaBundle("");
    VDNAPI::Reset();
    Game::Global::party.reset();
  }

  // A start of the program: the stores are read again from their files.
  void Attach() {
    // The old stores are detached before they are replaced, since assigning the new ones destroys
    // the objects Settings still points to.
    Settings::Attach(nullptr, nullptr);
    prefs = std::make_unique<Engine::Preferences>(folder.File("prefs.txt"));
    secrets = std::make_unique<Engine::SecretStore>(folder.File("secret/secrets.txt"));
    Settings::Attach(prefs.get(), secrets.get(), [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    Settings::LoadPlayerPrefs();
    // The key and the name are set after LoadPlayerPrefs so that loaded values cannot replace
    // them. "Local Name" matches no account in these tests, which lets a check on the player's
    // name tell whether an account has been applied.
    Settings::apiKey = TestWeb::kTestApiKey;
    Settings::SetName("Local Name");
  }

  Game::Player& Me() { return *Game::Global::party->userPlayer; }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the stores
  // whose files are in it.
  TestWeb::TempFolder folder{"vdn-vdnapi"};
  std::unique_ptr<Engine::Preferences> prefs;
  std::unique_ptr<Engine::SecretStore> secrets;
  AccountStandIn service;
};

// Follows one account through its first session and a restart. The second half works only if the
// first has written both the id and the token to the stores, as nothing in memory is kept between
// them.
TEST_F(VDNAPITest, RegisterThenARestartLogsInByTheStoredToken) {
  User user;
  user.name = "Aster";
  user.email = "aster@example.test";
  user.password = "s3cret-pass";
  user.country = "fr";
  user.language = "fr";
  EXPECT_EQ(VDNAPI::Register(user), std::nullopt);

  // The request: the key, and the user's JSON with every field in the service's order.
  auto sent = service.Requests().back();
  EXPECT_EQ(sent.Header("Authorization"), TestWeb::kTestApiKey);
  EXPECT_EQ(sent.Header("Content-Type"), "application/json");
  // The whole body is compared as text, so the order of the fields and the form of unset values
  // are fixed too: id 0, null for an absent string, and year 0001 for a date never set. A new
  // field in the user's JSON has to be added here.
  EXPECT_EQ(sent.body,
            "{\"id\":0,\"name\":\"Aster\",\"email\":\"aster@example.test\",\"password\":"
            "\"s3cret-pass\",\"country\":\"fr\",\"language\":\"fr\",\"token\":null,"
            "\"xiaomi_Id\":null,\"lastConnection\":\"0001-01-01T00:00:00\",\"relationStatus\":0,"
            "\"isConnected\":false}");
  EXPECT_FALSE(user.password.has_value());  // wiped once sent

  const auto account = service.Find("aster@example.test");
  ASSERT_TRUE(account);
  EXPECT_TRUE(VDNAPI::IsConnected());
  EXPECT_EQ(VDNAPI::tokenId.id, account->id);
  EXPECT_EQ(VDNAPI::tokenId.token, account->token);
  ASSERT_TRUE(VDNAPI::connectedUser);
  EXPECT_EQ(VDNAPI::connectedUser->name, "Aster");
  EXPECT_EQ(VDNAPI::connectedUser->token, account->token);
  EXPECT_FALSE(VDNAPI::connectedUser->password.has_value());
  EXPECT_EQ(Me().id, account->id);
  EXPECT_EQ(Me().name, "Aster");

  // The token is in the user-only secret store, never in the preferences.
  EXPECT_EQ(ReadFile(folder.File("prefs.txt")).find(account->token), std::string::npos);
  EXPECT_NE(ReadFile(folder.File("secret/secrets.txt")).find(account->token), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(folder.File("secret/secrets.txt").c_str(), &st), 0);
  // The mask 0777 drops the file type bits and leaves the permissions; 0600 is read and write for
  // the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Restart: the session comes back from the stores and the service confirms it.
  VDNAPI::Reset();
  // A new player has no name from the first session, so "Aster" at the end must have come from the
  // token login.
  Game::Global::party->userPlayer = std::make_shared<Game::Player>();
  Attach();
  // Init needs the stores attached again first. The device already counts as connected after it,
  // before ConnectWithToken has been called.
  VDNAPI::Init();
  EXPECT_TRUE(VDNAPI::IsConnected());
  EXPECT_EQ(VDNAPI::ConnectWithToken(), std::nullopt);
  sent = service.Requests().back();
  EXPECT_EQ(sent.path, "/api/v1/user/token/" + std::to_string(account->id) + "/" + account->token);
  EXPECT_FALSE(sent.Has("Authorization"));
  EXPECT_EQ(VDNAPI::connectedUser->name, "Aster");
  EXPECT_EQ(Settings::lastEmail, "aster@example.test");
  EXPECT_EQ(Me().name, "Aster");
}

// The refusals run in sequence on one service, and the successful login in the middle sets up the
// last case, where there is a user to keep.
TEST_F(VDNAPITest, RefusedRegistrationsAndLoginsLeaveTheDeviceLoggedOut) {
  service.AddAccount("Taken", "taken@example.test", "pw-one");
  // An older session is put in place so that the refused registration has something to clear;
  // without it, the id 0 expected below would prove nothing.
  VDNAPI::tokenId = {7, "old"};

  User clash;
  clash.name = "Taken";
  clash.email = "new@example.test";
  clash.password = "pw";
  // The e-mail is new and only the name is taken, so the name by itself is enough for a refusal,
  // and it has its own message.
  EXPECT_EQ(VDNAPI::Register(clash), Utils::TranslationManager::GetTranslationOrKey("NameAlreadyUsed"));
  EXPECT_EQ(VDNAPI::tokenId.id, 0);
  EXPECT_FALSE(VDNAPI::IsConnected());
  EXPECT_EQ(Settings::tokenId, 0);

  service.ForceStatus(500, "boom");
  User other = clash;
  other.name = "Other";
  EXPECT_EQ(VDNAPI::Register(other), Utils::TranslationManager::GetTranslationOrKey("Error"));
  // The forced status would otherwise also answer the logins that follow, and the wrong password
  // would not be what is tested.
  service.ForceStatus(std::nullopt);

  // A wrong password: the translated "Error", never the service's words.
  User wrong = Credentials("taken@example.test", "not-it");
  EXPECT_EQ(VDNAPI::ConnectWithCredential(wrong),
            Utils::TranslationManager::GetTranslationOrKey("Error"));
  EXPECT_FALSE(wrong.password.has_value());
  EXPECT_FALSE(VDNAPI::connectedUser.has_value());
  // No account was applied, so the player keeps id 0 and the local name.
  EXPECT_EQ(Me().id, 0);
  EXPECT_EQ(Me().name, "Local Name");

  User right = Credentials("taken@example.test", "pw-one");
  EXPECT_EQ(VDNAPI::ConnectWithCredential(right), std::nullopt);
  EXPECT_TRUE(VDNAPI::IsConnected());
  EXPECT_EQ(Settings::lastEmail, "taken@example.test");
  EXPECT_EQ(Me().name, "Taken");

  // A later failure keeps the user that was logged in but drops the session.
  User again = Credentials("taken@example.test", "wrong");
  EXPECT_TRUE(VDNAPI::ConnectWithCredential(again).has_value());
  EXPECT_FALSE(VDNAPI::IsConnected());
  // A filled connectedUser is therefore no proof of a session; code that needs one has to ask
  // IsConnected.
  ASSERT_TRUE(VDNAPI::connectedUser);
  EXPECT_EQ(VDNAPI::connectedUser->name, "Taken");
}

// Unlike a refused registration, which sets the id to 0, an expired token leaves the id in memory
// and in the settings. The token has to go from all three places: the session, the settings and
// the secret file.
TEST_F(VDNAPITest, AnExpiredTokenKeepsTheIdAndDropsTheToken) {
  const int id = service.AddAccount("Bo", "bo@example.test", "pw");
  User bo = Credentials("bo@example.test", "pw");
  ASSERT_EQ(VDNAPI::ConnectWithCredential(bo), std::nullopt);
  // Copied now because the failed login below clears it, and the later checks search for its text.
  const std::string token = VDNAPI::tokenId.token;

  service.ExpireTokens();
  const auto error = VDNAPI::ConnectWithToken();
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("token refused"), std::string::npos);  // the service's own words
  // The token is part of the request's path, so an error text that quoted the address would show
  // it.
  EXPECT_EQ(error->find(token), std::string::npos);
  EXPECT_FALSE(VDNAPI::IsConnected());
  EXPECT_EQ(VDNAPI::tokenId.id, id);
  EXPECT_EQ(Settings::tokenId, id);
  EXPECT_EQ(Settings::token, "");
  EXPECT_EQ(ReadFile(folder.File("secret/secrets.txt")).find(token), std::string::npos);
}

TEST_F(VDNAPITest, TheServersListIsAskedWithTheSession) {
  // The three records cover a complete server, one with a null icon and a load above a byte, and
  // one with missing fields, an unknown status and an icon that is not Base64.
  service.AddServer(
      "{\"id\":1,\"name\":\"Europe\",\"dnsName\":\"eu.test\",\"ipV4\":\"127.0.0.1\",\"ipV6\":\"\","
      "\"status\":1,\"loadLevel\":30,\"icon\":\"" +
      Codec::EncodeBase64(std::string_view("\x89PNG")) + "\",\"message\":\"Welcome\"}");
  service.AddServer(
      "{\"id\":2,\"name\":\"Asia\",\"ipV4\":\"127.0.0.2\",\"status\":2,\"loadLevel\":900,"
      "\"icon\":null,\"message\":\"Full\"}");
  service.AddServer("{\"id\":3,\"name\":\"Odd\",\"status\":7,\"icon\":\"not base64!\"}");

  // Not logged in: the service refuses and the caller gets the whole result.
  auto refused = VDNAPI::GetServers();
  EXPECT_EQ(refused.status, 401);
  ASSERT_TRUE(refused.error);

  service.AddAccount("Cy", "cy@example.test", "pw");
  User cy = Credentials("cy@example.test", "pw");
  ASSERT_EQ(VDNAPI::ConnectWithCredential(cy), std::nullopt);
  auto r = VDNAPI::GetServers();
  const auto sent = service.Requests().back();
  // This call carries the session in the id and token headers, while the token login puts both
  // into the path.
  EXPECT_EQ(sent.Header("id"), std::to_string(VDNAPI::tokenId.id));
  EXPECT_EQ(sent.Header("token"), VDNAPI::tokenId.token);
  EXPECT_FALSE(sent.Has("Authorization"));
  ASSERT_EQ(r.status, 200);
  // A bad field does not cost the record its place: all three servers are listed, and the unusable
  // values are replaced one by one.
  ASSERT_EQ(r.data.size(), 3u);
  EXPECT_EQ(r.data[0].name, "Europe");
  EXPECT_EQ(r.data[0].status, ServerStatus::Up);
  // The icon arrives as Base64 and is held as raw bytes. The literal "\x89PNG" is four bytes long,
  // because P is not a hex digit and so ends the escape.
  EXPECT_EQ(r.data[0].icon, (Codec::Bytes{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(r.data[0].message, "Welcome");
  EXPECT_EQ(r.data[1].status, ServerStatus::Busy);
  EXPECT_EQ(r.data[1].loadLevel, 255);  // out of range, held to the byte
  EXPECT_TRUE(r.data[1].icon.empty());
  EXPECT_EQ(r.data[2].status, ServerStatus::Down);  // an unknown state is not playable
  EXPECT_TRUE(r.data[2].icon.empty());
}

TEST_F(VDNAPITest, AServiceThatIsDownOrSlowGivesAClearFailure) {
  service.AddAccount("Di", "di@example.test", "pw");
  EXPECT_TRUE(VDNAPI::GetStatus());

  // The limit of 300 ms is far below the delay of 5 s, so both calls must give up by themselves.
  // Together they need about 0.6 s; the bound of 3 s leaves room for a slow machine and is still
  // shorter than one full delay.
  VDNAPI::timeOutMs = 300;
  service.SetDelay(5s);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(VDNAPI::GetStatus());
  User di = Credentials("di@example.test", "pw");
  EXPECT_EQ(VDNAPI::ConnectWithCredential(di), Utils::TranslationManager::GetTranslationOrKey("Error"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  service.Stop();
  EXPECT_FALSE(VDNAPI::GetStatus());
  auto servers = VDNAPI::GetServers();
  // Nobody is left to send a status, so the 503 is made by the client: callers can treat an
  // unreachable service like one that answers that it is unavailable.
  EXPECT_EQ(servers.status, 503);
  EXPECT_TRUE(servers.error);
  EXPECT_FALSE(VDNAPI::IsConnected());
}

TEST_F(VDNAPITest, APasswordResetSendsTheCodeAsItsNumber) {
  service.AddAccount("Ed", "ed@example.test", "old-pw");
  User who;
  who.email = "ed@example.test";
  ASSERT_TRUE(VDNAPI::ResetPassword(who));
  const std::string code = service.lastResetCode();
  ASSERT_FALSE(code.empty());

  User wrongCode = Credentials("ed@example.test", "new-pw");
  // The wrong code goes first, so the later success also shows that a failed try does not use up
  // the real code. The password is wiped even though the change was refused.
  EXPECT_FALSE(VDNAPI::ChangePassword(1, wrongCode));
  EXPECT_EQ(service.Requests().back().path, "/api/v1/user/resetpassword/1");
  EXPECT_FALSE(wrongCode.password.has_value());

  User change = Credentials("ed@example.test", "new-pw");
  // The code travels as an int, so the path equals its text only when it has no leading zero:
  // "0123" would be sent as 123.
  ASSERT_TRUE(VDNAPI::ChangePassword(std::stoi(code), change));
  EXPECT_EQ(service.Requests().back().path, "/api/v1/user/resetpassword/" + code);

  User login = Credentials("ed@example.test", "new-pw");
  // Logging in with the new password shows that the service really stored it, not just that the
  // call reported success.
  EXPECT_EQ(VDNAPI::ConnectWithCredential(login), std::nullopt);
}

// The store-channel login puts its id into the path: escaped, an id cannot step out of
// it or add a query of its own.
TEST_F(VDNAPITest, AStoreIdStaysOneStepOfThePath) {
  EXPECT_NE(VDNAPI::ConnectWithMiUser("a/../b?c=1"), std::nullopt) << "the stand-in refuses it";
  // An ASSERT, because calling back() on an empty list is undefined.
  ASSERT_FALSE(service.Requests().empty());
  // The service saw the id whole: the ".." was not resolved against the path, and nothing from the
  // "?" on was split off.
  EXPECT_EQ(service.Requests().back().path, "/api/v1/miuser/a/../b?c=1");
}

// A store-channel user is made once with a throwaway password, then comes back by his
// channel id alone: that is all the channel gives the game.
TEST_F(VDNAPITest, AStoreChannelUserIsCreatedThenLogsInByHisChannelId) {
  User user;
  user.name = "Lin";
  // The channel id stands in the e-mail field as well as in its own, so the empty lastEmail
  // expected below shows that this value is not remembered as an address.
  user.email = "2882303761517";
  user.xiaomi_Id = "2882303761517";
  user.country = "CN";
  user.language = "zh";
  user.password = "5c1f0e62-8a07-4b1e-9d55-0f3a3b7c2e19";
  EXPECT_EQ(VDNAPI::CreateXiaomiUser(user), std::nullopt);
  const auto sent = service.Requests().back();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/api/v1/miuser/");
  EXPECT_EQ(sent.Header("Authorization"), TestWeb::kTestApiKey);
  EXPECT_NE(sent.body.find("\"xiaomi_Id\":\"2882303761517\""), std::string::npos) << sent.body;
  EXPECT_FALSE(user.password.has_value()) << "wiped once sent";
  ASSERT_TRUE(VDNAPI::IsConnected());
  ASSERT_TRUE(VDNAPI::connectedUser);
  EXPECT_EQ(VDNAPI::connectedUser->name, "Lin");
  EXPECT_EQ(Me().name, "Lin");
  EXPECT_EQ(Settings::lastEmail, "") << "the channel's logins leave the remembered e-mail alone";

  // A name already taken is refused in words the player reads, and nobody is logged in.
  VDNAPI::Reset();
  // The copy is made after the password was wiped, so it needs a new one. It keeps the name "Lin"
  // and changes the channel id, which makes the name clash the reason for the refusal.
  User twin = user;
  twin.xiaomi_Id = "2882303761518";
  twin.password = "another-throwaway";
  EXPECT_EQ(VDNAPI::CreateXiaomiUser(twin), Utils::TranslationManager::GetTranslationOrKey("NameAlreadyUsed"));
  EXPECT_FALSE(twin.password.has_value());
  EXPECT_FALSE(VDNAPI::IsConnected());

  // The next start: the channel id alone is the login.
  VDNAPI::Reset();
  EXPECT_EQ(VDNAPI::ConnectWithMiUser("2882303761517"), std::nullopt);
  EXPECT_EQ(service.Requests().back().path, "/api/v1/miuser/2882303761517");
  // The id in the path is all that identifies the user; the body stays empty.
  EXPECT_TRUE(service.Requests().back().body.empty());
  EXPECT_TRUE(VDNAPI::IsConnected());
  EXPECT_EQ(VDNAPI::connectedUser->name, "Lin");
  // The login just before succeeded, so this failure also shows that an unknown id ends a session
  // that was open.
  EXPECT_NE(VDNAPI::ConnectWithMiUser("2882303761518"), std::nullopt) << "the refused twin was never made";
  EXPECT_FALSE(VDNAPI::IsConnected());
}

// Needs neither service nor fixture, as it only reads and copies records. A field missing from the
// JSON becomes an empty optional, and an unknown one such as "extra" is skipped.
TEST(VDNAPIRecords, UsersReadByTheirFieldNames) {
  auto json = Codec::ParseJson(
      "{\"id\":5,\"name\":\"Fa\",\"email\":\"fa@x.test\",\"language\":\"de\",\"token\":\"t\","
      "\"relationStatus\":3,\"isConnected\":true,\"extra\":1}");
  const User full = User::FromJson(json);
  EXPECT_EQ(full.id, 5);
  EXPECT_EQ(full.email, "fa@x.test");
  EXPECT_FALSE(full.country.has_value());
  EXPECT_EQ(full.relationStatus, UserRelationEnum::Friend);
  EXPECT_TRUE(full.isConnected);

  // The chat form reads fewer fields: the e-mail and token are in this JSON and still stay unset,
  // so a chat user does not carry another player's login data.
  const User chat = User::FromChatJson(json);
  EXPECT_EQ(chat.name, "Fa");
  EXPECT_EQ(chat.language, "de");
  EXPECT_FALSE(chat.country.has_value());
  EXPECT_FALSE(chat.email.has_value());
  EXPECT_FALSE(chat.token.has_value());

  User dest;
  dest.isConnected = false;
  dest.friends.push_back(chat);
  // The source is connected and has no friends, the target is the opposite. CopyTo brings the
  // token across but must leave isConnected and the friends list as the target had them.
  full.CopyTo(dest);
  EXPECT_EQ(dest.token, "t");
  EXPECT_FALSE(dest.isConnected);
  EXPECT_EQ(dest.friends.size(), 1u);
}

}  // namespace
}  // namespace Kelvarin::Net
