/*
 * Carries out the cloud storage calls as blocking HTTPS-style requests through WebAPI::Call and
 * turns the JSON answers into plain structs. A sign-in runs Authorize, which makes a proof key and
 * opens the approval page, then GetToken, which trades the pasted code and that key for the access
 * token. The file and folder calls then share one path: check the host setting, build a request
 * carrying the token, parse the answer, and run one callback if it was given. The token, the proof
 * key and the store pointer are static state, so Attach must come before Init for a stored token
 * to be found.
 */
#include "net/web/DropBoxClient.h"

#include <openssl/evp.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <cctype>
#include <cstdio>

#include "engine/Files.h"
#include "net/web/WebAPI.h"
#include "model/enums/WebEnums.h"

// POSIX leaves this declaration to the program. XdgOpen passes it on so that the child process
// gets the same environment as the game.
extern char** environ;

namespace Kelvarin::Net {

namespace fs = std::filesystem;
using Codec::JsonValue;

namespace {

// Not owned: the store must outlive its use here. It is null until Attach, so each use tests it
// first.
Engine::Preferences* gSecrets = nullptr;
// Written by Authorize and read by GetToken, which clears it only after a successful exchange; a
// mistyped code can therefore be tried again with the same key.
std::string gVerifier;

// Field readers of the answers: a missing or null field keeps its default; a field of
// another kind fails the whole answer.
std::string Text(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return {};
  return v->AsString();
}
bool Flag(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  return v && !v->IsNull() && v->AsBool();
}
void RequireObject(const JsonValue& json) {
  if (!json.IsObject()) throw Codec::JsonError("JSON object expected", Codec::JsonError::npos);
}
// The object at `key`, or null when missing or null; another kind fails the answer.
const JsonValue* Child(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return nullptr;
  RequireObject(*v);
  return v;
}
// A missing or null list counts as empty. An element of the wrong kind throws after `each` has
// already run on those before it, so `each` should only fill a result that the exception discards.
template <class Each>
void ForEach(const JsonValue& json, std::string_view key, Each each) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return;
  if (!v->IsArray()) throw Codec::JsonError("JSON array expected", Codec::JsonError::npos);
  for (std::size_t i = 0; i < v->Size(); ++i) {
    RequireObject(v->At(i));
    each(v->At(i));
  }
}
std::uint64_t Count(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return 0;
  // Read as signed so that a negative number can be refused before the cast; -1 would otherwise
  // turn into 18446744073709551615.
  const std::int64_t n = v->AsInt64();
  if (n < 0) throw Codec::JsonError("JSON: '" + std::string(key) + "' below 0", Codec::JsonError::npos);
  return static_cast<std::uint64_t>(n);
}
double Degrees(const JsonValue& json, std::string_view key, double limit) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return 0;
  const double d = v->AsDouble();
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // limits themselves pass: with a limit of 90, 90 is accepted and 90.5 throws.
  if (!(d >= -limit && d <= limit))
    throw Codec::JsonError("JSON: '" + std::string(key) + "' is not a position on the globe", Codec::JsonError::npos);
  return d;
}

DropBoxMediaDetails MediaDetails(const JsonValue& json, bool video) {
  DropBoxMediaDetails d;
  if (const JsonValue* size = Child(json, "dimensions")) d.dimensions = DropBoxDimensions{Count(*size, "height"), Count(*size, "width")};
  if (const JsonValue* at = Child(json, "location"))
    d.location = DropBoxGpsCoordinates{Degrees(*at, "latitude", 90), Degrees(*at, "longitude", 180)};
  d.time_taken = Text(json, "time_taken");
  if (video) d.duration = Count(json, "duration");
  return d;
}

bool Configured(const std::string& host, const DropBoxClient::Failure& failure) {
  if (!host.empty()) return true;
  if (failure) failure("the cloud storage is not configured in this build");
  return false;
}

// The token is copied in when the request is built, so a later change of token does not reach it.
// Assigning the header list here is what lets Download and Upload append to it.
WebRequest Authorised(const std::string& url) {
  WebRequest r;
  r.url = url;
  r.method = WebApiMethodsEnum::POST;
  r.timeOutMs = DropBoxClient::timeOutMs;
  r.headers = WebHeaders{{"Authorization", "Bearer " + DropBoxClient::token}};
  return r;
}

// {"path":"..."} as standard JSON.
std::string PathArg(const std::string& path) {
  JsonValue arg = JsonValue::MakeObject();
  arg.Add("path", path);
  return Codec::WriteJson(arg);
}

// The error text handed on; a refused token is forgotten first.
template <class T>
bool Succeeded(const WebAPIResponse<T>& r, const DropBoxClient::Failure& failure) {
  // Both tests are needed, since an error can accompany status 200. On a 401 the token goes before
  // the callback runs, so a callback that asks IsAuthorized already gets false. Without an error
  // text the message is built from the status, such as "HTTP status 409".
  if (r.status == 200 && !r.error) return true;
  if (r.status == 401) DropBoxClient::ClearToken();
  if (failure) failure(r.error.value_or("HTTP status " + std::to_string(r.status)));
  return false;
}

}  // namespace

std::string HeaderJsonString(std::string_view text) {
  // Standard JSON first (quotes, backslashes and control characters escaped), then every
  // byte sequence outside printable ASCII as \u escapes of its UTF-16 units.
  const std::string json = Codec::WriteJson(JsonValue(text));
  std::string out;
  auto unit = [&](unsigned u) {
    char buf[8];
    // The escape takes six characters and a terminator, which fit in the eight bytes; the mask
    // keeps the number to four hex digits.
    std::snprintf(buf, sizeof buf, "\\u%04x", u & 0xFFFF);
    out += buf;
  };
  for (std::size_t i = 0; i < json.size();) {
    const unsigned char c = static_cast<unsigned char>(json[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    // A UTF-8 sequence; a malformed byte becomes U+FFFD.
    unsigned cp = 0xFFFD;
    std::size_t len = 1;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    // The length is checked before the loop so that a sequence cut off at the end is never read
    // past the string.
    bool ok = len > 1 && i + len <= json.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char n = static_cast<unsigned char>(json[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    if (!ok || (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
      cp = 0xFFFD;
      len = 1;
    }
    // Code points above 0xFFFF need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its top bits
    // give D83D and its low ten bits DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
    i += len;
  }
  return out;
}

std::string Base64Url(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::size_t i = 0;
  // Adding to i rather than subtracting from the unsigned size keeps an empty input from wrapping
  // round.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  // One left-over byte gives two characters and two give three, with the missing bits zero: the
  // single byte FF becomes "_w". A 32-byte key thus comes out as 40 + 3 = 43 characters.
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const unsigned v = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

// A missing access_token is not an error here; it comes out empty and GetToken refuses it.
DropBoxToken DropBoxToken::FromJson(const JsonValue& json) {
  RequireObject(json);
  return {Text(json, "access_token"), Text(json, "account_id")};
}

DropBoxMetadata DropBoxMetadata::FromJson(const JsonValue& json) {
  RequireObject(json);
  DropBoxMetadata m;
  m.tag = Text(json, ".tag");
  m.name = Text(json, "name");
  m.id = Text(json, "id");
  m.client_modified = Text(json, "client_modified");
  m.server_modified = Text(json, "server_modified");
  m.rev = Text(json, "rev");
  // Tested by hand so that an entry without a size keeps the default 0.
  if (const JsonValue* size = json.Find("size"); size && !size->IsNull()) m.size = size->AsInt();  // range-checked
  m.path_lower = Text(json, "path_lower");
  m.path_display = Text(json, "path_display");
  m.shared_folder_id = Text(json, "shared_folder_id");
  if (const JsonValue* media = Child(json, "media_info")) {
    DropBoxMediaInfo info;
    info.pending = Flag(*media, "pending");
    if (const JsonValue* meta = Child(*media, "metadata")) {
      if (const JsonValue* photo = Child(*meta, "photo")) info.photo = MediaDetails(*photo, false);
      if (const JsonValue* video = Child(*meta, "video")) info.video = MediaDetails(*video, true);
    }
    m.media_info = std::move(info);
  }
  if (const JsonValue* sharing = Child(json, "sharing_info"))
    m.sharing_info = DropBoxFileSharingInfo{Flag(*sharing, "read_only"), Text(*sharing, "parent_shared_folder_id"),
                                            Text(*sharing, "modified_by")};
  ForEach(json, "property_groups", [&](const JsonValue& g) {
    DropBoxPropertyGroup group{Text(g, "template_id"), {}};
    ForEach(g, "fields", [&](const JsonValue& f) { group.fields.push_back({Text(f, "name"), Text(f, "value")}); });
    m.property_groups.push_back(std::move(group));
  });
  m.has_explicit_shared_members = Flag(json, "has_explicit_shared_members");
  return m;
}

DropBoxListFolderResult DropBoxListFolderResult::FromJson(const JsonValue& json) {
  RequireObject(json);
  DropBoxListFolderResult r;
  if (const JsonValue* entries = json.Find("entries"); entries && !entries->IsNull()) {
    if (!entries->IsArray()) throw Codec::JsonError("JSON array expected", Codec::JsonError::npos);
    // One malformed entry throws and fails the whole listing, so a caller never gets part of it.
    for (std::size_t i = 0; i < entries->Size(); ++i) r.entries.push_back(DropBoxMetadata::FromJson(entries->At(i)));
  }
  r.cursor = Text(json, "cursor");
  r.has_more = Flag(json, "has_more");
  return r;
}

DropBoxShareFileResult DropBoxShareFileResult::FromJson(const JsonValue& json) {
  RequireObject(json);
  DropBoxShareFileResult r;
  r.tag = Text(json, ".tag");
  r.url = Text(json, "url");
  r.id = Text(json, "id");
  r.name = Text(json, "name");
  r.path_lower = Text(json, "path_lower");
  // The values are matched to the struct by position, and all are bool: reordering either side
  // alone would still compile and silently swap permissions.
  if (const JsonValue* p = Child(json, "link_permissions"))
    r.link_permissions = DropBoxShareFileLinkPermissions{
        Flag(*p, "can_set_expiry"),        Flag(*p, "can_remove_expiry"), Flag(*p, "allow_download"),
        Flag(*p, "can_allow_download"),    Flag(*p, "can_disallow_download"), Flag(*p, "can_comments"),
        Flag(*p, "team_restricts_comments")};
  r.client_modified = Text(json, "client_modified");
  r.server_modified = Text(json, "server_modified");
  r.rev = Text(json, "rev");
  if (const JsonValue* size = json.Find("size"); size && !size->IsNull()) r.size = size->AsInt();  // range-checked
  return r;
}

// Only remembers the store; loading the token from it is left to Init.
void DropBoxClient::Attach(Engine::Preferences* secrets) { gSecrets = secrets; }

void DropBoxClient::Init() {
  // With no store or no stored key, the token in memory stays as it was.
  if (gSecrets && gSecrets->HasKey(tokenKey)) token = gSecrets->GetString(tokenKey);
}

void DropBoxClient::ClearToken() {
  token.clear();
  // The copy in memory is already gone by now, store or no store. The key test spares a save when
  // there is nothing to delete.
  if (gSecrets && gSecrets->HasKey(tokenKey)) {
    gSecrets->DeleteKey(tokenKey);
    gSecrets->Save();
  }
}

const std::string& DropBoxClient::Verifier() { return gVerifier; }

bool DropBoxClient::XdgOpen(const std::string& url) {
  // The address is one argument of its own, so characters such as & and ? in it have no shell to
  // interpret them. The list must end with a null pointer.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns an error number directly, so anything but 0 is a failure. Success here
  // means that the opener started, not that a page was shown.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  // xdg-open hands the page to the browser and ends; it is waited for on a thread of
  // its own so the game never blocks on it and leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait before the child has ended; retrying on EINTR makes sure it
    // is still reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

// Each call replaces the proof key, so a code from an approval page opened earlier no longer
// matches the key GetToken will send.
bool DropBoxClient::Authorize() {
  if (authorizeHost.empty() || appKey.empty()) return false;
  // The proof key: 32 bytes of the system's secure random source.
  std::vector<std::uint8_t> secret(32);
  for (std::size_t got = 0; got < secret.size();) {
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on from
    // what it has until all 32 are filled.
    const ssize_t n = ::getrandom(secret.data() + got, secret.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  gVerifier = Base64Url(secret);
  std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned digestSize = 0;
  // The hash is taken over the Base64 text, not the 32 raw bytes, because that text is what
  // GetToken later sends as the verifier.
  if (EVP_Digest(gVerifier.data(), gVerifier.size(), digest.data(), &digestSize, EVP_sha256(), nullptr) != 1)
    return false;
  // The buffer has room for the largest digest, while SHA-256 fills 32 bytes; without the cut the
  // spare zeros would be encoded into the challenge.
  digest.resize(digestSize);
  const std::string url = authorizeHost + "/oauth2/authorize?response_type=code&client_id=" + FormEscape(appKey) +
                          "&disable_signup=false&code_challenge=" + Base64Url(digest) +
                          "&code_challenge_method=S256";
  // The conditional yields a temporary function object, whose life the const reference extends to
  // the end of the method.
  const auto& open = openBrowser ? openBrowser : std::function<bool(const std::string&)>(&XdgOpen);
  return open(url);
}

void DropBoxClient::GetToken(const std::string& code, std::function<void(const DropBoxToken&)> success,
                             Failure failure) {
  if (!Configured(apiHost, failure)) return;
  WebRequest r;
  r.url = apiHost + "/oauth2/token";
  r.method = WebApiMethodsEnum::POST;
  r.timeOutMs = timeOutMs;
  r.contentType = "application/x-www-form-urlencoded";
  r.body = "code=" + FormEscape(code) + "&grant_type=authorization_code&client_id=" + FormEscape(appKey);
  // Ties the exchange to the page Authorize opened: the service hashes this value and compares it
  // with the challenge it was given there.
  if (!gVerifier.empty()) r.body += "&code_verifier=" + FormEscape(gVerifier);
  if (!appSecret.empty()) r.body += "&client_secret=" + FormEscape(appSecret);
  const WebAPIResponse<DropBoxToken> answer = WebAPI::Call<DropBoxToken>(r);
  std::fill(r.body.begin(), r.body.end(), '\0');
  // Succeeded is not used here because a 401 now concerns the pasted code, not the token already
  // held, which is left alone. A 200 without a token fails as well.
  if (answer.status != 200 || answer.error || answer.data.access_token.empty()) {
    if (failure) failure(answer.error.value_or("no access token in the answer"));
    return;
  }
  // Set before the callback runs, so that the callback can go straight on to ListFolder or another
  // call.
  token = answer.data.access_token;
  gVerifier.clear();
  if (gSecrets) {
    gSecrets->SetString(tokenKey, token);
    gSecrets->Save();
  }
  if (success) success(answer.data);
}

void DropBoxClient::ListFolder(const std::string& path, bool includeMediaInfo, bool includeDeleted,
                               bool includeHasExplicitSharedMembers,
                               std::function<void(const DropBoxListFolderResult&, const std::string&)> success,
                               Failure failure) {
  if (!Configured(apiHost, failure)) return;
  WebRequest r = Authorised(apiHost + "/2/files/list_folder");
  JsonValue arg = JsonValue::MakeObject();
  arg.Add("path", path);
  // Only the direct children of the folder are asked for.
  arg.Add("recursive", false);
  arg.Add("include_media_info", includeMediaInfo);
  arg.Add("include_deleted", includeDeleted);
  arg.Add("include_has_explicit_shared_members", includeHasExplicitSharedMembers);
  r.body = Codec::WriteJson(arg);
  const auto answer = WebAPI::Call<DropBoxListFolderResult>(r);
  // Succeeded must stay on the left: it reports failures and forgets a refused token, which has to
  // happen even when no success callback was given. The path is handed back so that one callback
  // can serve several folders.
  if (Succeeded(answer, failure) && success) success(answer.data, path);
}

void DropBoxClient::CreateFolder(const std::string& path, std::function<void(const DropBoxMetadata&)> success,
                                 Failure failure) {
  if (!Configured(apiHost, failure)) return;
  WebRequest r = Authorised(apiHost + "/2/files/create_folder");
  r.body = PathArg(path);
  const auto answer = WebAPI::Call<DropBoxMetadata>(r);
  if (Succeeded(answer, failure) && success) success(answer.data);
}

void DropBoxClient::Delete(const std::string& path, std::function<void(const DropBoxMetadata&)> success,
                           Failure failure) {
  if (!Configured(apiHost, failure)) return;
  WebRequest r = Authorised(apiHost + "/2/files/delete");
  r.body = PathArg(path);
  const auto answer = WebAPI::Call<DropBoxMetadata>(r);
  if (Succeeded(answer, failure) && success) success(answer.data);
}

void DropBoxClient::ShareFile(const std::string& path, std::function<void(const DropBoxShareFileResult&)> success,
                              Failure failure) {
  if (!Configured(apiHost, failure)) return;
  WebRequest r = Authorised(apiHost + "/2/sharing/create_shared_link_with_settings");
  r.body = PathArg(path);
  const auto answer = WebAPI::Call<DropBoxShareFileResult>(r);
  if (Succeeded(answer, failure) && success) success(answer.data);
}

void DropBoxClient::Download(const std::string& remotePath, const std::string& localPath, bool,
                             std::function<void(const std::string&)> success, Failure failure) {
  if (!Configured(contentHost, failure)) return;
  WebRequest r = Authorised(contentHost + "/2/files/download");
  r.headers->emplace_back("Dropbox-API-Arg", "{ \"path\": " + HeaderJsonString(remotePath) + "}");
  r.contentType.reset();
  const auto answer = WebAPI::Call<WebBytes>(r);
  // Nothing on the disk is touched until the download has succeeded, so a failed one leaves an
  // existing local file as it was.
  if (!Succeeded(answer, failure)) return;
  const fs::path local(localPath);
  // Made absolute first because a bare file name has an empty parent path, which would give no
  // folder to create.
  const fs::path folder = fs::absolute(local).parent_path();
  if (!Engine::EnsureDirectory(folder)) {
    if (failure) failure("Failed to create directory [" + folder.string() + "]. Error: " + std::strerror(errno));
    return;
  }
  // A view, not a copy: `answer` has to stay alive until the write is done.
  const std::string_view bytes(reinterpret_cast<const char*>(answer.data.data()), answer.data.size());
  if (!Engine::WriteFileAtomic(local, bytes)) {
    if (failure) failure("cannot write " + localPath);
    return;
  }
  if (success) success(localPath);
}

void DropBoxClient::Upload(const std::string& localPath, const std::string& remotePath,
                           std::function<void(const DropBoxMetadata&)> success, Failure failure) {
  if (!Configured(contentHost, failure)) return;
  WebRequest r = Authorised(contentHost + "/2/files/upload");
  // An existing remote file is replaced, as the mode asks. The fixed part is plain ASCII, so only
  // the path needs escaping.
  r.headers->emplace_back("Dropbox-API-Arg", "{\"path\":" + HeaderJsonString(remotePath) +
                                                 ",\"mode\":\"overwrite\",\"autorename\":true,"
                                                 "\"client_modified\":null,\"mute\":false}");
  // The request names the file instead of carrying its contents in the body.
  r.uploadFile = localPath;
  r.contentType = std::string(kOctetStreamContentType);
  const auto answer = WebAPI::Call<DropBoxMetadata>(r);
  if (Succeeded(answer, failure) && success) success(answer.data);
}

}  // namespace Kelvarin::Net
