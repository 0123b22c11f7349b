/*
 * Answers a client's account calls through httplib handlers that all work on one set of maps and
 * counters. Each handler first goes through Enter, which records the request and applies whatever
 * delay or forced answer the test has scripted; most then check the API key, and those that touch
 * accounts take mutex_ for the rest of their work. The test's own thread uses the same lock to
 * script answers and to read copies of what was kept. An account has one current token, so each
 * login or ExpireTokens call ends the one before it.
 */
#pragma once
// A stand-in for the account web service on 127.0.0.1 over TLS, with a certificate
// authority of its own that the client is told to trust. It keeps accounts in memory,
// issues tokens, "mails" reset codes into `lastResetCode`, lists scripted world servers,
// and can be told to answer slowly or with a given error.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "tests/net/web/WebStandIn.h"

namespace Kelvarin::TestWeb {

inline constexpr const char* kTestApiKey = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// mutex_ is not recursive and guards every member from accounts_ to issued_. Private helpers that
// touch this state, such as NewToken, expect the caller to hold it already, while the public
// scripting and query methods take it themselves, so a handler must not call those with the lock
// held.
class AccountStandIn {
 public:
  // The password is kept and compared as plain text, and token holds only the latest one issued,
  // so overwriting it is what ends an earlier login.
  struct Account {
    int id;
    std::string name, email, password, country, language, token;
  };
  struct Seen {
    std::string method, path, body;
    httplib::Headers headers;  // names compared without letter case
    // An absent header and one sent empty both give an empty string here; Has tells them apart.
    std::string Header(const std::string& name) const {
      auto it = headers.find(name);
      return it == headers.end() ? std::string() : it->second;
    }
    bool Has(const std::string& name) const { return headers.count(name) > 0; }
  };

  // The certificate has to exist before the server can be built, which is why web_ is a pointer
  // filled in the body and not in the initializer list. Routes are registered before Start, so no
  // request can arrive at a server that lacks them.
  AccountStandIn() : folder_("vdn-account"), ca_(folder_, "account") {
    auto [cert, key] = ca_.Issue("api", "IP:127.0.0.1,DNS:localhost");
    web_ = std::make_unique<WebStandIn>(cert, key);
    Routes();
    web_->Start();
  }

  // Handlers still waiting out a delay finish before the accounts they read go.
  ~AccountStandIn() { web_->Stop(); }
  AccountStandIn(const AccountStandIn&) = delete;
  AccountStandIn& operator=(const AccountStandIn&) = delete;

  const std::string& CaFile() const { return ca_.CaFile(); }
  std::string Base() const { return web_->Base(); }
  void Stop() { web_->Stop(); }

  // Scripting. Every field is read under the lock by the server's threads.
  void SetDelay(std::chrono::milliseconds delay) { Locked([&] { delay_ = delay; }); }
  // Passing nullopt brings back the normal answers. While a status is set, it replaces the answer
  // of every route, and the request is still recorded and still delayed.
  void ForceStatus(std::optional<int> status, std::string body = {}) {
    Locked([&] { forced_ = status; forcedBody_ = std::move(body); });
  }
  // The text goes into the server list unchanged, so it must be one complete JSON value.
  void AddServer(std::string json) { Locked([&] { servers_.push_back(std::move(json)); }); }
  void ExpireTokens() {
    Locked([&] {
      // Each account gets a different value, so a token handed out earlier no longer equals the
      // stored one. With a single account holding tok1, the counter moves on and the stored token
      // becomes expired-2.
      for (auto& [id, a] : accounts_) a.token = "expired-" + std::to_string(++issued_);
    });
  }
  int AddAccount(std::string name, std::string email, std::string password) {
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    accounts_[id] = {id, std::move(name), std::move(email), std::move(password), "us", "en",
                     NewToken()};
    return id;
  }
  // Returns a copy, so the test can go on reading it after the lock is released while handlers
  // change the original. A changed password or token needs a new call to be seen.
  std::optional<Account> Find(const std::string& email) {
    std::lock_guard lock(mutex_);
    for (auto& [id, a] : accounts_) {
      if (a.email == email) return a;
    }
    return std::nullopt;
  }
  std::vector<Seen> Requests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::optional<Seen> Last() {
    std::lock_guard lock(mutex_);
    if (seen_.empty()) return std::nullopt;
    return seen_.back();
  }
  // Empty until a reset has been asked for, and empty again once the code has been used.
  std::string lastResetCode() {
    std::lock_guard lock(mutex_);
    return resetCode_;
  }

 private:
  template <class F>
  void Locked(F f) {
    std::lock_guard lock(mutex_);
    f();
  }

  // Call with mutex_ held. The counter only grows and is shared with ExpireTokens, so no two
  // tokens are alike.
  std::string NewToken() { return "tok" + std::to_string(++issued_) + "-9f8e7d6c5b4a"; }

  // The password is always sent as null, so a client never gets it back. Values go through the
  // JSON writer, so quotes in a name cannot break the answer.
  static std::string UserJson(const Account& a) {
    Codec::JsonValue o = Codec::JsonValue::MakeObject();
    o.Add("id", a.id);
    o.Add("name", a.name);
    o.Add("email", a.email);
    o.Add("password", nullptr);
    o.Add("country", a.country);
    o.Add("language", a.language);
    o.Add("token", a.token);
    o.Add("xiaomi_Id", nullptr);
    o.Add("lastConnection", "2026-12-01T10:00:00");
    o.Add("relationStatus", 0);
    o.Add("isConnected", true);
    return Codec::WriteJson(o);
  }

  // A missing key and a value that is not a string both come back as an empty string, so handlers
  // need no error path for them.
  static std::string Field(const Codec::JsonValue& json, const char* key) {
    const Codec::JsonValue* v = json.Find(key);
    return v && v->IsString() ? v->AsString() : std::string();
  }

  // Records the request, applies the scripted delay and forced answer. True when the
  // handler should go on.
  bool Enter(const httplib::Request& req, httplib::Response& res) {
    std::chrono::milliseconds delay;
    std::optional<int> forced;
    std::string forcedBody;
    {
      // The lock covers only the recording and the copying of the script. It must be released
      // before the wait, or one slow answer would hold up all other requests and the test's own
      // calls, and before returning, because the handlers lock the same mutex again.
      std::lock_guard lock(mutex_);
      Seen s{req.method, req.path, req.body, {}};
      for (const auto& [k, v] : req.headers) s.headers.emplace(k, v);
      // Recorded before the delay and before any check, so a test can see a request that is still
      // waiting or that ends up refused.
      seen_.push_back(std::move(s));
      delay = delay_;
      forced = forced_;
      forcedBody = forcedBody_;
    }
    if (delay.count() > 0) web_->WaitOrRelease(delay);
    if (forced) {
      res.status = *forced;
      res.set_content(forcedBody, "text/plain");
      return false;
    }
    return true;
  }

  // The header must be the bare key, with no scheme word before it. Handlers call this after
  // Enter, so a forced status wins over a bad key.
  bool KeyOk(const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("Authorization") == kTestApiKey) return true;
    res.status = 401;
    res.set_content("bad key", "text/plain");
    return false;
  }

  void Routes() {
    auto& s = web_->server();
    s.Post("/api/v1/user", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res) || !KeyOk(req, res)) return;
      auto json = Codec::ParseJson(req.body);
      std::lock_guard lock(mutex_);
      for (auto& [id, a] : accounts_) {
        // Either match is enough to refuse: a new name with a used e-mail gets 409, and so does
        // the reverse.
        if (a.email == Field(json, "email") || a.name == Field(json, "name")) {
          res.status = 409;
          res.set_content("already used", "text/plain");
          return;
        }
      }
      const int id = nextId_++;
      Account a{id, Field(json, "name"), Field(json, "email"), Field(json, "password"),
                Field(json, "country"), Field(json, "language"), NewToken()};
      // Stored as a copy, so the local account can still supply the token for the answer below.
      accounts_[id] = a;
      res.set_content("{\"id\":" + std::to_string(id) + ",\"token\":\"" + a.token + "\"}",
                      "application/json");
    });
    s.Post("/api/v1/user/connect", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res) || !KeyOk(req, res)) return;
      auto json = Codec::ParseJson(req.body);
      std::lock_guard lock(mutex_);
      for (auto& [id, a] : accounts_) {
        if (a.email == Field(json, "email") && a.password == Field(json, "password")) {
          // A login replaces the token, so a second login elsewhere makes the first one's token
          // refused.
          a.token = NewToken();
          res.set_content(UserJson(a), "application/json");
          return;
        }
      }
      res.status = 401;
      res.set_content("wrong e-mail or password", "text/plain");
    });
    // This route and the server list check no API key; the id and its current token are the proof
    // instead.
    s.Get(R"(/api/v1/user/token/(\d+)/(.+))",
          [this](const httplib::Request& req, httplib::Response& res) {
            if (!Enter(req, res)) return;
            std::lock_guard lock(mutex_);
            auto it = accounts_.find(std::stoi(req.matches[1]));
            if (it == accounts_.end() || it->second.token != req.matches[2]) {
              res.status = 401;
              res.set_content("token refused", "text/plain");
              return;
            }
            res.set_content(UserJson(it->second), "application/json");
          });
    s.Get("/api/v2/server", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res)) return;
      std::lock_guard lock(mutex_);
      // atoi gives 0 for a missing or non-numeric header, and ids start at 101, so such a request
      // falls into the 401 below.
      auto it = accounts_.find(std::atoi(req.get_header_value("id").c_str()));
      if (it == accounts_.end() || it->second.token != req.get_header_value("token")) {
        res.status = 401;
        res.set_content("not logged in", "text/plain");
        return;
      }
      std::string list = "[";
      // The comma goes before every entry but the first, so no servers gives [] and two give
      // [a,b].
      for (std::size_t i = 0; i < servers_.size(); ++i) list += (i ? "," : "") + servers_[i];
      res.set_content(list + "]", "application/json");
    });
    // The store channel: its users are created with their channel id and log in by that
    // id alone; an unknown id is refused.
    s.Post("/api/v1/miuser/", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res) || !KeyOk(req, res)) return;
      auto json = Codec::ParseJson(req.body);
      std::lock_guard lock(mutex_);
      for (auto& [id, a] : accounts_) {
        if (a.name == Field(json, "name")) {
          res.status = 409;
          res.set_content("already used", "text/plain");
          return;
        }
      }
      const int id = nextId_++;
      accounts_[id] = {id, Field(json, "name"), Field(json, "email"), Field(json, "password"),
                       Field(json, "country"), Field(json, "language"), NewToken()};
      channelIds_[Field(json, "xiaomi_Id")] = id;
      res.set_content(UserJson(accounts_[id]), "application/json");
    });
    s.Get(R"(/api/v1/miuser/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res) || !KeyOk(req, res)) return;
      std::lock_guard lock(mutex_);
      auto it = channelIds_.find(req.matches[1]);
      if (it == channelIds_.end()) {
        res.status = 404;
        return;
      }
      // Accounts are never erased, so an id found in channelIds_ always has its account and the
      // index operator does not create one.
      Account& a = accounts_[it->second];
      a.token = NewToken();
      res.set_content(UserJson(a), "application/json");
    });
    s.Get("/api/v1/status", [this](const httplib::Request& req, httplib::Response& res) {
      if (!Enter(req, res) || !KeyOk(req, res)) return;
      res.set_content("ok", "text/plain");
    });
    s.Post("/api/v1/user/resetpassword",
           [this](const httplib::Request& req, httplib::Response& res) {
             if (!Enter(req, res) || !KeyOk(req, res)) return;
             auto json = Codec::ParseJson(req.body);
             std::lock_guard lock(mutex_);
             for (auto& [id, a] : accounts_) {
               if (a.email == Field(json, "email")) {
                 resetCode_ = std::to_string(48213 + id);
                 resetEmail_ = a.email;
                 res.set_content("sent", "text/plain");
                 return;
               }
             }
             res.status = 404;
           });
    s.Post(R"(/api/v1/user/resetpassword/(\d+))",
           [this](const httplib::Request& req, httplib::Response& res) {
             if (!Enter(req, res) || !KeyOk(req, res)) return;
             auto json = Codec::ParseJson(req.body);
             std::lock_guard lock(mutex_);
             // The empty check refuses any code while no reset is pending. The e-mail must be the
             // one the code was issued for, so a code cannot change another account's password.
             if (resetCode_.empty() || req.matches[1] != resetCode_ ||
                 Field(json, "email") != resetEmail_) {
               res.status = 403;
               return;
             }
             for (auto& [id, a] : accounts_) {
               if (a.email == resetEmail_) a.password = Field(json, "password");
             }
             // A code works once; repeating the same request then gets 403.
             resetCode_.clear();
             res.set_content("changed", "text/plain");
           });
  }

  // Declaration order matters: ca_ is built from folder_, so the folder must come first and is
  // removed last.
  TempFolder folder_;
  TestCa ca_;
  // Being declared before the mutex and the accounts, the server would be destroyed after them, so
  // the destructor stops it explicitly first.
  std::unique_ptr<WebStandIn> web_;
  std::mutex mutex_;
  std::map<int, Account> accounts_;
  std::map<std::string, int> channelIds_;  // store-channel id to account id
  std::vector<std::string> servers_;
  std::vector<Seen> seen_;
  std::chrono::milliseconds delay_{0};
  std::optional<int> forced_;
  std::string forcedBody_;
  std::string resetCode_, resetEmail_;
  int nextId_ = 101;
  int issued_ = 0;
};

}  // namespace Kelvarin::TestWeb
