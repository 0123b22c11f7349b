#pragma once
// The player's cloud storage folder for saved games and maps: authorisation (the
// approval page opened in the system browser, the code shown there pasted back), then
// list, create folder, upload, download, delete and share, each one blocking call through
// WebAPI with its result handed to a success or a failure callback before it returns.
//
// The access token lives in the protected store only. A 401 answer means the token was
// revoked or has expired: it is forgotten there and then, so the next opening asks for
// approval again. The app secret and the pasted code travel in a form body, never in a
// URL, and the approval uses a proof key (S256) made from the system's secure random
// source. Every value put into a URL, a form or a header is escaped for its place.
// The three hosts and the app's key and secret are deployment settings, empty in the
// source: without them every call fails at once and nothing is sent.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/Json.h"
#include "engine/Preferences.h"
#include "net/web/WebAPI.h"

namespace Kelvarin::Net {

struct DropBoxToken {
  std::string access_token, account_id;
  static DropBoxToken FromJson(const Codec::JsonValue& json);
};

// What the listing says of a photo or a video, when it was asked for media details.
// Sizes and durations are never negative; a position lies on the globe.
struct DropBoxDimensions {
  std::uint64_t height = 0, width = 0;
};
struct DropBoxGpsCoordinates {
  double latitude = 0, longitude = 0;
};
struct DropBoxMediaDetails {
  std::optional<DropBoxDimensions> dimensions;
  std::optional<DropBoxGpsCoordinates> location;
  std::string time_taken;
  std::uint64_t duration = 0;  // videos only, in milliseconds
};
struct DropBoxMediaInfo {
  bool pending = false;
  std::optional<DropBoxMediaDetails> photo, video;
};
struct DropBoxFileSharingInfo {
  bool read_only = false;
  std::string parent_shared_folder_id, modified_by;
};
struct DropBoxPropertyField {
  std::string name, value;
};
struct DropBoxPropertyGroup {
  std::string template_id;
  std::vector<DropBoxPropertyField> fields;
};

struct DropBoxMetadata {
  std::string tag;  // "file" or "folder"
  std::string name, id, client_modified, server_modified, rev;
  std::int32_t size = 0;
  std::string path_lower, path_display, shared_folder_id;
  std::optional<DropBoxMediaInfo> media_info;
  std::optional<DropBoxFileSharingInfo> sharing_info;
  std::vector<DropBoxPropertyGroup> property_groups;
  bool has_explicit_shared_members = false;
  static DropBoxMetadata FromJson(const Codec::JsonValue& json);
};

struct DropBoxListFolderResult {
  std::vector<DropBoxMetadata> entries;
  std::string cursor;
  bool has_more = false;
  static DropBoxListFolderResult FromJson(const Codec::JsonValue& json);
};

struct DropBoxShareFileLinkPermissions {
  bool can_set_expiry = false, can_remove_expiry = false, allow_download = false, can_allow_download = false,
       can_disallow_download = false, can_comments = false, team_restricts_comments = false;
};
struct DropBoxShareFileResult {
  std::string tag, url, id, name, path_lower;
  std::optional<DropBoxShareFileLinkPermissions> link_permissions;
  std::string client_modified, server_modified, rev;
  std::int32_t size = 0;
  static DropBoxShareFileResult FromJson(const Codec::JsonValue& json);
};

// A JSON text that is safe in an HTTP header (every byte outside printable ASCII as a
// \u escape). Values in a URL or a form go through FormEscape (net/web/WebAPI.h).
std::string HeaderJsonString(std::string_view text);
// Base64 without padding over the URL-safe alphabet (the proof key's form).
std::string Base64Url(const std::vector<std::uint8_t>& bytes);

class DropBoxClient {
 public:
  using Failure = std::function<void(const std::string&)>;

  // Deployment settings.
  static inline std::string appKey, appSecret;
  static inline std::string authorizeHost, apiHost, contentHost;  // "https://host[:port]"
  static inline int timeOutMs = 15000;
  static inline const std::string tokenKey = "vdn_dropbox_token";
  // Opens a web page in the system's browser; xdg-open unless replaced (tests do).
  static inline std::function<bool(const std::string& url)> openBrowser;

  static inline std::string token;

  // Where the token is kept across runs (none: it lives for this run only).
  static void Attach(Engine::Preferences* secrets);
  // Loads the stored token, when there is one.
  static void Init();
  static bool IsAuthorized() { return !token.empty(); }
  // Opens the approval page with a new proof key; false when no browser could be opened
  // or the client is not configured.
  static bool Authorize();
  static void GetToken(const std::string& code, std::function<void(const DropBoxToken&)> success, Failure failure);
  static void ListFolder(const std::string& path, bool includeMediaInfo, bool includeDeleted,
                         bool includeHasExplicitSharedMembers,
                         std::function<void(const DropBoxListFolderResult&, const std::string&)> success,
                         Failure failure);
  static void CreateFolder(const std::string& path, std::function<void(const DropBoxMetadata&)> success, Failure failure);
  static void Delete(const std::string& path, std::function<void(const DropBoxMetadata&)> success, Failure failure);
  static void Download(const std::string& remotePath, const std::string& localPath, bool overwriteLocal,
                       std::function<void(const std::string&)> success, Failure failure);
  static void Upload(const std::string& localPath, const std::string& remotePath,
                     std::function<void(const DropBoxMetadata&)> success, Failure failure);
  static void ShareFile(const std::string& path, std::function<void(const DropBoxShareFileResult&)> success,
                        Failure failure);
  // Forgets the token, here and in the store.
  static void ClearToken();

  // The proof key of the approval under way (empty when none).
  static const std::string& Verifier();

  // The system's opener: xdg-open started without a shell; false when it cannot start.
  static bool XdgOpen(const std::string& url);
};

}  // namespace Kelvarin::Net
