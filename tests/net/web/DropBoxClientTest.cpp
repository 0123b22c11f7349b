// The cloud storage client against a stand-in service on 127.0.0.1: approval with a proof
// key and the code in a form body, a saved game uploaded, listed, downloaded and deleted,
// a revoked token forgotten on its first 401, and every value escaped for its place.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "engine/Preferences.h"
#include "net/web/DropBoxClient.h"
#include "tests/net/web/CloudStandIn.h"
#include "tests/net/web/WebStandIn.h"

namespace Kelvarin::Net {
namespace {

using TestWeb::CloudStandIn;
using TestWeb::TempFolder;

// Binary mode keeps line ends and zero bytes as they are, so the result can be compared byte for
// byte. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CloudEscapes, ValuesAreEscapedForTheirPlace) {
  // A space must become %20 and not a plus sign, and a real plus must be escaped. Letters outside
  // ASCII are escaped byte by byte, so é, two bytes in UTF-8, becomes %C3%A9.
  const std::pair<const char*, const char*> form[] = {
      {"abc-._~XYZ09", "abc-._~XYZ09"}, {"a b&c=d", "a%20b%26c%3Dd"}, {"é/?#", "%C3%A9%2F%3F%23"}, {"+%", "%2B%25"},
  };
  for (const auto& [in, out] : form) EXPECT_EQ(FormEscape(in), out) << in;
  const std::pair<std::string, std::string> header[] = {
      {"/a b.vdn", "\"/a b.vdn\""},
      {"/q\"uote\\", "\"/q\\\"uote\\\\\""},
      {"/line\r\nX-Evil: 1", "\"/line\\r\\nX-Evil: 1\""},
      {"/é", "\"/\\u00e9\""},
      {"/\xF0\x9F\x98\x80", "\"/\\ud83d\\ude00\""},
      {"/\xFF", "\"/\\ufffd\""},
  };
  for (const auto& [in, out] : header) {
    SCOPED_TRACE(in);
    EXPECT_EQ(HeaderJsonString(in), out);
    // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
    // unsigned, they fail the upper one.
    for (char c : HeaderJsonString(in)) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "only printable ASCII in a header";
  }
}

// The client keeps its hosts, keys, token and browser hook in static members, so the fixture sets
// them for each test and puts them back afterwards. The folder is declared before the secret
// store, so it outlives the store whose file it holds.
struct Cloud : ::testing::Test {
  TempFolder folder{"vdn-cloud"};
  CloudStandIn service;
  std::unique_ptr<Engine::SecretStore> secrets;
  std::vector<std::string> opened;
  std::vector<std::string> failures;

  Cloud() {
    Restart();
    DropBoxClient::authorizeHost = DropBoxClient::apiHost = DropBoxClient::contentHost = service.Base();
    DropBoxClient::appKey = "appkey123";
    DropBoxClient::appSecret = "s3cr3t";
    // Takes the place of a real browser: the address is kept for Approve to read, and true tells
    // the client that the page was opened.
    DropBoxClient::openBrowser = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  ~Cloud() override {
    // The client holds a plain pointer to the store and a hook that captures this fixture, so both
    // are taken away before the members are destroyed.
    DropBoxClient::Attach(nullptr);
    DropBoxClient::token.clear();
    DropBoxClient::openBrowser = nullptr;
    DropBoxClient::authorizeHost = DropBoxClient::apiHost = DropBoxClient::contentHost = "";
  }
  // A new start of the program: the token only from the protected store.
  void Restart() {
    // Clearing the static token first means that a token present after Init can only have come
    // from the file.
    DropBoxClient::token.clear();
    secrets = std::make_unique<Engine::SecretStore>(folder.path() / "secrets.txt");
    // The assignment above has destroyed the previous store, so the client must be given the new
    // one before Init uses it.
    DropBoxClient::Attach(secrets.get());
    DropBoxClient::Init();
  }
  // The callback captures the fixture and only collects messages, so a test can count failures as
  // well as read them.
  DropBoxClient::Failure Fail() {
    return [this](const std::string& e) { failures.push_back(e); };
  }
  void Approve() {
    ASSERT_TRUE(DropBoxClient::Authorize());
    ASSERT_EQ(opened.size(), 1u);
    const std::string& url = opened.back();
    const std::string prefix = service.Base() +
                               "/oauth2/authorize?response_type=code&client_id=appkey123&disable_signup=false"
                               "&code_challenge=";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // address begins with the prefix.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_EQ(url.find("s3cr3t"), std::string::npos) << "the secret never goes to the browser";
    const std::size_t end = url.find('&', prefix.size());
    // The challenge is the text between the prefix and the next ampersand. It comes from the
    // address itself, so the later exchange proves that the client sends the verifier belonging to
    // what it showed.
    service.expectedChallenge = url.substr(prefix.size(), end - prefix.size());
    // Comparing the whole remainder also shows that nothing else was appended.
    EXPECT_EQ(url.substr(end), "&code_challenge_method=S256");
  }
};

TEST_F(Cloud, ApprovalKeepsTheTokenInTheProtectedStoreAcrossRuns) {
  EXPECT_FALSE(DropBoxClient::IsAuthorized());
  Approve();
  // A null success callback is passed here and in later tests, so the client has to accept one.
  // The failure is checked on the next line without waiting, which relies on the call finishing
  // before it returns.
  DropBoxClient::GetToken("a wrong code", nullptr, Fail());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("invalid_grant"), std::string::npos) << failures[0];
  EXPECT_FALSE(DropBoxClient::IsAuthorized());

  std::string account;
  // No second Approve comes before this, so the client must still hold its verifier after the
  // refused code.
  DropBoxClient::GetToken(service.code, [&](const DropBoxToken& t) { account = t.account_id; }, Fail());
  EXPECT_EQ(account, "acc-1");
  EXPECT_TRUE(DropBoxClient::IsAuthorized());
  Restart();
  EXPECT_TRUE(DropBoxClient::IsAuthorized()) << "kept across a restart";
  EXPECT_EQ(DropBoxClient::token, "tok-123");
  // Looks only for the entry's name in the file; the form in which the token is stored is not
  // checked here.
  EXPECT_NE(ReadAll((folder.path() / "secrets.txt").string()).find("vdn_dropbox_token"), std::string::npos);

  // Covers both exchanges, the refused one and the accepted one. The secret, the verifier and the
  // code must travel in the body, because an address is more likely to end up in logs.
  for (const CloudStandIn::Seen& s : service.Requests()) {
    SCOPED_TRACE(s.body);
    EXPECT_EQ(s.target, "/oauth2/token") << "nothing in the query";
    EXPECT_EQ(s.contentType, "application/x-www-form-urlencoded");
    EXPECT_NE(s.body.find("client_secret=s3cr3t"), std::string::npos);
    EXPECT_NE(s.body.find("code_verifier="), std::string::npos);
    EXPECT_TRUE(s.authorization.empty());
  }
  EXPECT_NE(service.Requests().back().body.find("code=the-pasted-code"), std::string::npos);
}

TEST_F(Cloud, ASavedGameGoesUpIsListedComesBackAndIsDeleted) {
  Approve();
  DropBoxClient::GetToken(service.code, nullptr, Fail());
  ASSERT_TRUE(DropBoxClient::IsAuthorized());

  const std::string local = folder.File("game.vdn");
  std::string bytes = "saved game\n";
  // Adds every byte value once, so a transfer that stops at a zero byte or translates line ends
  // would be noticed.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // The temporary stream closes at the end of this statement, so the file is complete before
  // Upload reads it.
  std::ofstream(local, std::ios::binary) << bytes;
  // The space, quotes and accented letter put the path through both JSON escaping and the
  // ASCII-only rule for headers.
  const std::string remote = "/saves/my \"best\" é.vdn";
  DropBoxMetadata uploaded;
  DropBoxClient::Upload(local, remote, [&](const DropBoxMetadata& m) { uploaded = m; }, Fail());
  ASSERT_TRUE(failures.empty()) << failures.front();
  EXPECT_EQ(uploaded.path_lower, remote);
  EXPECT_EQ(service.files.at(remote), bytes);
  const CloudStandIn::Seen up = service.Requests().back();
  EXPECT_EQ(up.authorization, "Bearer tok-123");
  EXPECT_EQ(up.contentType, "application/octet-stream");
  // The text is compared as a whole, so the order of the members and the spacing count, not just
  // their values.
  EXPECT_EQ(up.apiArg,
            "{\"path\":\"/saves/my \\\"best\\\" \\u00e9.vdn\",\"mode\":\"overwrite\",\"autorename\":true,"
            "\"client_modified\":null,\"mute\":false}");

  std::vector<std::string> listed;
  // Starts as something no listing would report, so a callback that never ran cannot be taken for
  // one that was given the root's empty path.
  std::string asked = "-";
  DropBoxClient::ListFolder("/saves", false, false, false,
                            [&](const DropBoxListFolderResult& r, const std::string& path) {
                              asked = path;
                              for (const DropBoxMetadata& m : r.entries) listed.push_back(m.tag + " " + m.name);
                            },
                            Fail());
  EXPECT_EQ(asked, "/saves");
  EXPECT_EQ(listed, std::vector<std::string>{"file my \"best\" é.vdn"});
  DropBoxClient::ListFolder("", false, false, false, nullptr, Fail());
  EXPECT_EQ(Codec::ParseJson(service.Requests().back().body).Find("path")->AsString(), "") << "the root is the empty path";

  // Into a folder that does not exist yet, then over the copy already there.
  const std::string copy = (folder.path() / "TempData" / "sub" / "dropboxtemp.vdn").string();
  for (int round = 0; round < 2; ++round) {
    std::string got;
    DropBoxClient::Download(remote, copy, true, [&](const std::string& p) { got = p; }, Fail());
    EXPECT_EQ(got, copy);
    EXPECT_EQ(ReadAll(copy), bytes);
    // Changes the remote file and the expected text together. The second round downloads these 14
    // bytes over a copy of 267, so old bytes left at the end would show.
    service.files[remote] = bytes = "second version";
  }
  EXPECT_EQ(service.Requests().back().apiArg, "{ \"path\": \"/saves/my \\\"best\\\" \\u00e9.vdn\"}");

  std::optional<DropBoxShareFileResult> shared;
  service.shareExtras =
      ",\"link_permissions\":{\"can_set_expiry\":true,\"allow_download\":true,\"team_restricts_comments\":true},"
      "\"client_modified\":\"2026-12-01T10:00:00Z\",\"server_modified\":\"2026-12-01T10:00:05Z\","
      "\"rev\":\"a1c10ce0dd78\",\"size\":14";
  DropBoxClient::ShareFile(remote, [&](const DropBoxShareFileResult& r) { shared = r; }, Fail());
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->url, "https://share.invalid/s" + remote);
  ASSERT_TRUE(shared->link_permissions);
  EXPECT_TRUE(shared->link_permissions->can_set_expiry && shared->link_permissions->allow_download &&
              shared->link_permissions->team_restricts_comments);
  // Permissions missing from the answer must read as false.
  EXPECT_FALSE(shared->link_permissions->can_comments || shared->link_permissions->can_remove_expiry);
  EXPECT_EQ(shared->server_modified, "2026-12-01T10:00:05Z");
  EXPECT_EQ(shared->rev, "a1c10ce0dd78");
  EXPECT_EQ(shared->size, 14);
  // A link answer that cannot be right fails the share, and nothing is handed on.
  for (const char* odd : {",\"size\":4294967296", ",\"link_permissions\":[]",
                          ",\"link_permissions\":{\"allow_download\":\"yes\"}", ",\"rev\":7"}) {
    SCOPED_TRACE(odd);
    service.shareExtras = odd;
    // Emptied each round, so a result from an earlier share cannot hide that the callback ran.
    shared.reset();
    const std::size_t before = failures.size();
    DropBoxClient::ShareFile(remote, [&](const DropBoxShareFileResult& r) { shared = r; }, Fail());
    EXPECT_FALSE(shared);
    EXPECT_EQ(failures.size(), before + 1);
  }
  // The checks below expect no failures after the delete and then exactly one, so the failures
  // collected on purpose are dropped first.
  failures.clear();
  service.shareExtras.clear();

  DropBoxClient::Delete(remote, nullptr, Fail());
  EXPECT_TRUE(service.files.empty());
  ASSERT_TRUE(failures.empty()) << failures.front();
  const std::string after = folder.File("after.vdn");
  DropBoxClient::Download(remote, after, true, nullptr, Fail());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("not_found"), std::string::npos) << failures[0];
  // A refused download must not leave an empty file or the error text behind as if it were a saved
  // game.
  EXPECT_FALSE(std::filesystem::exists(after));
  EXPECT_TRUE(DropBoxClient::IsAuthorized()) << "a refusal that is not a 401 keeps the token";
}

// The listing's media, sharing and property details are read; a value outside what it
// can be (a negative size, a place off the globe, a flag of another kind) fails the
// listing rather than showing a wrong one.
TEST_F(Cloud, TheListingReadsMediaSharingAndPropertiesAndRefusesOddValues) {
  Approve();
  DropBoxClient::GetToken(service.code, nullptr, Fail());
  service.files["/maps/isle.png"] = "png";
  service.files["/maps/tour.mp4"] = "mp4";
  service.entryExtras["/maps/isle.png"] =
      ",\"media_info\":{\"pending\":false,\"metadata\":{\"photo\":{\"dimensions\":{\"height\":768,\"width\":1024},"
      "\"location\":{\"latitude\":-33.5,\"longitude\":151.25},\"time_taken\":\"2026-01-02T03:04:05Z\"}}},"
      "\"sharing_info\":{\"read_only\":true,\"parent_shared_folder_id\":\"84528192421\",\"modified_by\":\"dbid:AAH4\"},"
      "\"property_groups\":[{\"template_id\":\"ptid:1a5n2i6d3OYEAAAAAAAAAYa\",\"fields\":[{\"name\":\"Map\",\"value\":\"isle\"}]}],"
      "\"has_explicit_shared_members\":true";
  // The height is 2^64 - 1, which would turn into -1 if it were forced into a signed 64-bit
  // number.
  service.entryExtras["/maps/tour.mp4"] =
      ",\"media_info\":{\"pending\":true,\"metadata\":{\"video\":{\"dimensions\":{\"height\":18446744073709551615,"
      "\"width\":1},\"duration\":90000}}}";
  std::vector<DropBoxMetadata> entries;
  // Clears the entries first, so what is found afterwards comes from this listing and not from the
  // one before.
  const auto list = [&] {
    entries.clear();
    DropBoxClient::ListFolder("/maps", true, false, true,
                              [&](const DropBoxListFolderResult& r, const std::string&) { entries = r.entries; }, Fail());
  };
  list();
  // The entry for isle.png is valid, yet the single bad height in tour.mp4 fails the listing as a
  // whole.
  ASSERT_EQ(failures.size(), 1u) << "a height no picture has (beyond 2^63) is refused";
  failures.clear();
  service.entryExtras["/maps/tour.mp4"] =
      ",\"media_info\":{\"pending\":true,\"metadata\":{\"video\":{\"dimensions\":{\"height\":1080,"
      "\"width\":1920},\"duration\":90000}}}";
  list();
  ASSERT_TRUE(failures.empty()) << failures.front();
  ASSERT_EQ(entries.size(), 2u);
  // Refers into entries, which the next call of list clears, so neither this nor video below may
  // be used after that.
  const DropBoxMetadata& photo = entries[0];
  ASSERT_TRUE(photo.media_info && photo.media_info->photo && !photo.media_info->video);
  EXPECT_FALSE(photo.media_info->pending);
  const DropBoxMediaDetails& p = *photo.media_info->photo;
  ASSERT_TRUE(p.dimensions && p.location);
  EXPECT_EQ(p.dimensions->width, 1024u);
  EXPECT_EQ(p.dimensions->height, 768u);
  EXPECT_DOUBLE_EQ(p.location->latitude, -33.5);
  EXPECT_DOUBLE_EQ(p.location->longitude, 151.25);
  EXPECT_EQ(p.time_taken, "2026-01-02T03:04:05Z");
  ASSERT_TRUE(photo.sharing_info);
  EXPECT_TRUE(photo.sharing_info->read_only);
  EXPECT_EQ(photo.sharing_info->parent_shared_folder_id, "84528192421");
  EXPECT_EQ(photo.sharing_info->modified_by, "dbid:AAH4");
  ASSERT_EQ(photo.property_groups.size(), 1u);
  EXPECT_EQ(photo.property_groups[0].template_id, "ptid:1a5n2i6d3OYEAAAAAAAAAYa");
  ASSERT_EQ(photo.property_groups[0].fields.size(), 1u);
  EXPECT_EQ(photo.property_groups[0].fields[0].name, "Map");
  EXPECT_EQ(photo.property_groups[0].fields[0].value, "isle");
  EXPECT_TRUE(photo.has_explicit_shared_members);
  const DropBoxMetadata& video = entries[1];
  ASSERT_TRUE(video.media_info && video.media_info->video);
  EXPECT_TRUE(video.media_info->pending);
  EXPECT_EQ(video.media_info->video->duration, 90000u);
  EXPECT_EQ(video.media_info->video->dimensions->width, 1920u);
  // Details that the answer leaves out must stay unset, so that they cannot be mistaken for real
  // values such as a place at 0, 0.
  EXPECT_FALSE(video.media_info->video->location);
  EXPECT_FALSE(video.sharing_info);
  EXPECT_TRUE(video.property_groups.empty());

  // The two places lie just past the limits of 90 degrees of latitude and 180 of longitude. The
  // other cases are negative numbers, or a value of the wrong kind: a text or a 1 for a flag, an
  // array for an object, an object for an array, and a number among the property fields.
  const std::string odd[] = {
      ",\"media_info\":{\"metadata\":{\"photo\":{\"dimensions\":{\"height\":-1,\"width\":2}}}}",
      ",\"media_info\":{\"metadata\":{\"video\":{\"duration\":-5}}}",
      ",\"media_info\":{\"metadata\":{\"photo\":{\"location\":{\"latitude\":91,\"longitude\":0}}}}",
      ",\"media_info\":{\"metadata\":{\"photo\":{\"location\":{\"latitude\":0,\"longitude\":-180.5}}}}",
      ",\"media_info\":{\"pending\":\"maybe\"}",
      ",\"media_info\":[]",
      ",\"sharing_info\":{\"read_only\":1}",
      ",\"property_groups\":{\"template_id\":\"x\"}",
      ",\"property_groups\":[{\"fields\":[7]}]",
  };
  for (const std::string& extra : odd) {
    SCOPED_TRACE(extra);
    // Only tour.mp4 is changed and isle.png stays valid, so an empty result shows that no partial
    // listing is handed on.
    service.entryExtras["/maps/tour.mp4"] = extra;
    // Dropped each round, so the count of one below belongs to this case alone.
    failures.clear();
    list();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_TRUE(entries.empty());
  }
}

TEST_F(Cloud, ARevokedTokenIsForgottenOnItsFirstRefusal) {
  Approve();
  DropBoxClient::GetToken(service.code, nullptr, Fail());
  ASSERT_TRUE(DropBoxClient::IsAuthorized());
  service.Revoke();
  // The client still believes that its token is good; this 401 is the first it hears of the
  // change.
  DropBoxClient::ListFolder("", false, false, false, nullptr, Fail());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("invalid_access_token"), std::string::npos) << failures[0];
  EXPECT_FALSE(DropBoxClient::IsAuthorized());
  // Loads the store again, because clearing only the token in memory would pass the check above
  // and bring the dead token back at the next start.
  Restart();
  EXPECT_FALSE(DropBoxClient::IsAuthorized()) << "gone from the protected store too";
}

TEST_F(Cloud, WithoutItsHostsTheClientSendsNothing) {
  // Undoes the hosts set by the fixture, leaving the application key in place, so the missing host
  // is the only reason to refuse.
  DropBoxClient::authorizeHost = DropBoxClient::apiHost = DropBoxClient::contentHost = "";
  EXPECT_FALSE(DropBoxClient::Authorize());
  EXPECT_TRUE(opened.empty());
  // Without a token the calls below could fail for that reason instead, and the check on the hosts
  // would prove nothing.
  DropBoxClient::token = "t";
  DropBoxClient::ListFolder("", false, false, false, nullptr, Fail());
  DropBoxClient::Upload(folder.File("x"), "/x", nullptr, Fail());
  // Both calls must report through the failure callback and not return silently.
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace Kelvarin::Net
