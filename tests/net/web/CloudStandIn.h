/*
 * Serves the cloud client's token exchange and file calls from maps that the test can fill and
 * inspect directly. Each file route passes through Allowed, which records the request and compares
 * its bearer token, and then works on the maps under lock_. The token route instead compares the
 * pasted code and the hash of the proof key with expectedChallenge, so the test must copy that
 * value from the approval address before it asks for a token. Answers are built as JSON text, with
 * paths quoted by Q and the test's extra members inserted as they are.
 */
#pragma once
// A cloud storage service on 127.0.0.1: the approval's token exchange (one code and its
// proof key accepted), and list, create folder, upload, download, delete and share over
// files kept in memory. Every request is kept (target, headers, body) so tests can see
// what travelled where. A token the test revokes answers 401.
#include <openssl/evp.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "net/web/DropBoxClient.h"
#include "tests/net/web/WebStandIn.h"

namespace Kelvarin::TestWeb {

// Handlers take lock_ around the file maps, but the test changes the public members directly and
// without it, so change them only while no request is being answered.
class CloudStandIn {
 public:
  // target is the request line's address with any query still on it, which lets a test prove that
  // nothing secret was put there. A header that was not sent is kept as an empty string.
  struct Seen {
    std::string method, target, body, authorization, apiArg, contentType;
  };

  std::string code = "the-pasted-code";
  // Handed out by the token route and then expected after the word Bearer on each file call.
  std::string accessToken = "tok-123";
  // An ordered map, so a listing gives files in path order whatever order they were added in.
  std::map<std::string, std::string> files;  // lower-case path -> bytes
  std::vector<std::string> folders;
  // More members of a listed entry, by its path (a JSON text: ",\"key\":value...").
  std::map<std::string, std::string> entryExtras;
  // Fields added to every share answer, after its link and path.
  std::string shareExtras;

  CloudStandIn() {
    auto& s = web_.server();
    s.Post("/oauth2/token", [this](const httplib::Request& q, httplib::Response& a) { Token(q, a); });
    s.Post("/2/files/list_folder", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      const std::string path = Codec::ParseJson(q.body).Find("path")->AsString();
      std::string entries;
      std::lock_guard g(lock_);
      // Adds one entry and the comma before it when it is not the first. The name is what follows
      // the last slash, so /maps/isle.png is listed as isle.png.
      auto add = [&](const std::string& tag, const std::string& p, std::size_t size) {
        if (!entries.empty()) entries += ",";
        entries += "{\".tag\":" + Q(tag) + ",\"name\":" + Q(p.substr(p.rfind('/') + 1)) + ",\"path_lower\":" + Q(p) +
                   ",\"path_display\":" + Q(p) + ",\"id\":" + Q("id:" + p) + ",\"size\":" + std::to_string(size);
        // Inserted raw just before the closing brace, so the text must start with a comma. This
        // lets a test send members with wrong types or impossible values.
        if (auto extra = entryExtras.find(p); extra != entryExtras.end()) entries += extra->second;
        entries += "}";
      };
      // Only direct children match, since everything before the last slash must equal the asked
      // path. For /x that part is empty, which is how the root, asked for as an empty path, finds
      // its entries.
      for (const std::string& f : folders)
        if (f.substr(0, f.rfind('/')) == path) add("folder", f, 0);
      for (const auto& [p, bytes] : files)
        if (p.substr(0, p.rfind('/')) == path) add("file", p, bytes.size());
      // has_more is always false, so one answer is the complete listing.
      a.set_content("{\"entries\":[" + entries + "],\"cursor\":\"c1\",\"has_more\":false}", "application/json");
    });
    s.Post("/2/files/create_folder", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      const std::string path = Codec::ParseJson(q.body).Find("path")->AsString();
      std::lock_guard g(lock_);
      folders.push_back(path);
      a.set_content("{\".tag\":\"folder\",\"name\":\"x\",\"path_lower\":" + Q(path) + "}", "application/json");
    });
    s.Post("/2/files/upload", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      // The body is the file's bytes, so the parameters travel as JSON in this header.
      const Codec::JsonValue arg = Codec::ParseJson(q.get_header_value("Dropbox-API-Arg"));
      const std::string path = arg.Find("path")->AsString();
      std::lock_guard g(lock_);
      // Replaces whatever was at that path; the mode and renaming wishes in the header are not
      // looked at.
      files[path] = q.body;
      a.set_content("{\".tag\":\"file\",\"name\":\"n\",\"path_lower\":" + Q(path) + ",\"size\":" +
                        std::to_string(q.body.size()) + "}",
                    "application/json");
    });
    s.Post("/2/files/download", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      const std::string path = Codec::ParseJson(q.get_header_value("Dropbox-API-Arg")).Find("path")->AsString();
      std::lock_guard g(lock_);
      auto it = files.find(path);
      if (it == files.end()) {
        // A missing file is answered with 409 and a summary, not 404, so the client has to take
        // the reason from the body.
        a.status = 409;
        a.set_content("{\"error_summary\":\"path/not_found/\"}", "application/json");
        return;
      }
      a.set_content(it->second, "application/octet-stream");
    });
    s.Post("/2/files/delete", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      const std::string path = Codec::ParseJson(q.body).Find("path")->AsString();
      std::lock_guard g(lock_);
      if (files.erase(path) == 0) {
        a.status = 409;
        a.set_content("{\"error_summary\":\"path_lookup/not_found/\"}", "application/json");
        return;
      }
      a.set_content("{\".tag\":\"file\",\"path_lower\":" + Q(path) + "}", "application/json");
    });
    s.Post("/2/sharing/create_shared_link_with_settings", [this](const httplib::Request& q, httplib::Response& a) {
      if (!Allowed(q, a)) return;
      const std::string path = Codec::ParseJson(q.body).Find("path")->AsString();
      std::lock_guard g(lock_);
      // shareExtras follows path_lower without a separator, so a value that is not empty must
      // start with a comma.
      a.set_content("{\".tag\":\"file\",\"url\":" + Q("https://share.invalid/s" + path) + ",\"path_lower\":" + Q(path) +
                        shareExtras + "}",
                    "application/json");
    });
    web_.Start();
  }

  std::string Base() const { return web_.Base(); }
  void Revoke() {
    std::lock_guard g(lock_);
    revoked_ = true;
  }
  std::vector<Seen> Requests() {
    std::lock_guard g(lock_);
    return seen_;
  }

  // The S256 challenge of a verifier, as the service checks it.
  static std::string Challenge(const std::string& verifier) {
    std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest.data(), &size, EVP_sha256(), nullptr);
    // The buffer has room for the largest digest; it is cut to the 32 bytes SHA-256 wrote, or the
    // unused zeros would be encoded too and no challenge would match.
    digest.resize(size);
    return Net::Base64Url(digest);
  }
  std::string expectedChallenge;  // set from the approval page's address

 private:
  // Gives the text with its surrounding quotes and with inner quotes and backslashes escaped,
  // ready to be placed in an answer.
  static std::string Q(const std::string& text) { return Codec::WriteJson(Codec::JsonValue(text)); }
  // Takes lock_ itself, so callers must not hold it yet.
  void Keep(const httplib::Request& q) {
    std::lock_guard g(lock_);
    seen_.push_back({q.method, q.target, q.body, q.get_header_value("Authorization"), q.get_header_value("Dropbox-API-Arg"),
                     q.get_header_value("Content-Type")});
  }
  // Records first, so refused requests can be seen as well. Its lock ends on return, which leaves
  // the handler free to take it again.
  bool Allowed(const httplib::Request& q, httplib::Response& a) {
    Keep(q);
    std::lock_guard g(lock_);
    if (!revoked_ && q.get_header_value("Authorization") == "Bearer " + accessToken) return true;
    a.status = 401;
    a.set_content("{\"error_summary\":\"invalid_access_token/\"}", "application/json");
    return false;
  }
  void Token(const httplib::Request& q, httplib::Response& a) {
    Keep(q);
    // An empty expectedChallenge refuses everything, so an exchange without an earlier approval
    // cannot pass by accident. The verifier is hashed here and must give the challenge that was
    // shown on the approval address.
    const bool good = q.get_param_value("code") == code && q.get_param_value("grant_type") == "authorization_code" &&
                      !expectedChallenge.empty() && Challenge(q.get_param_value("code_verifier")) == expectedChallenge;
    if (!good) {
      a.status = 400;
      a.set_content("{\"error\":\"invalid_grant\"}", "application/json");
      return;
    }
    a.set_content("{\"access_token\":\"" + accessToken + "\",\"account_id\":\"acc-1\"}", "application/json");
  }

  WebStandIn web_;
  std::mutex lock_;
  bool revoked_ = false;
  std::vector<Seen> seen_;
};

}  // namespace Kelvarin::TestWeb
