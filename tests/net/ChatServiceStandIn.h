/*
 * Wraps a transport server whose events drive a small roster. A connection waits in `anonymous_`
 * until its introduction parses, then moves to `users_` with the user it named; a disconnect
 * removes it from either. One mutex guards both containers, and senders copy the connections they
 * need under it, then write after releasing it.
 */
#pragma once
// A chat service on 127.0.0.1 for tests: it answers an introduction with the users
// present, tells the others who arrived and who left, relays each text to everyone but
// its sender, and keeps every message it received. `Push` sends a raw text to every
// connection, for answers a real service would not give.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "codec/Json.h"
#include "net/Transport.h"
#include "net/VDNChat.h"
#include "tests/net/NetTestSupport.h"

namespace Kelvarin::Net::Testing {

class ChatServiceStandIn {
 public:
  ChatServiceStandIn() : server_(&LoopbackOnly) {
    server_.listenOnLoopback = false;  // the one interface is the loopback already
    server_.DataReceived.Subscribe(
        [this](const std::string& m, const std::shared_ptr<ClientData>& c) { OnData(m, c); });
    server_.ClientConnected.Subscribe([this](const std::shared_ptr<ClientData>& c) {
      std::lock_guard g(lock_);
      anonymous_.push_back(c);
    });
    server_.ClientDisconnected.Subscribe([this](const std::shared_ptr<ClientData>& c) { OnGone(c); });
    // Subscriptions come first, so no event can arrive before its handler. Port 0 leaves the
    // choice to the system; tests read the result from `Port()`.
    if (!server_.Start(0)) throw std::runtime_error("the chat stand-in did not start: " + server_.LastError());
  }
  // Stops the server while `lock_`, `users_` and `anonymous_` still exist: they are declared after
  // `server_`, so they are destroyed before it, and its handlers use them.
  ~ChatServiceStandIn() { server_.Stop(); }

  int Port() const { return server_.Port(); }
  Inbox<std::string> received;

  void Push(const std::string& text) {
    std::vector<std::shared_ptr<ClientData>> all;
    {
      std::lock_guard g(lock_);
      for (const auto& [c, user] : users_) all.push_back(c);
      for (const auto& c : anonymous_) all.push_back(c);
    }
    for (const auto& c : all) server_.SendData(text, *c);
  }
  std::size_t Present() {
    std::lock_guard g(lock_);
    return users_.size();
  }

  static std::string UserJson(const ChatUser& u) {
    Codec::RecordWriter w;
    w.BeginObject();
    w.Field("id", u.id);
    w.Field("name", u.name);
    w.Field("country", u.country);
    w.Field("language", u.language);
    w.EndObject();
    return w.str();
  }

 private:
  void OnData(const std::string& text, const std::shared_ptr<ClientData>& from) {
    // Stored before parsing, so malformed texts are kept too.
    received.Put(text);
    Codec::JsonValue m;
    try {
      m = Codec::ParseJson(text);
      // The command is read by position, not by key: in {'cmd':'C01','id':1} element 0 is "C01".
      const std::string& code = m.At(0).AsString();
      if (code == ChatCodes::fc_Init) {
        const ChatUser user = ChatUser::FromJson(m);
        std::string list = "[";
        std::vector<std::shared_ptr<ClientData>> others;
        {
          std::lock_guard g(lock_);
          for (const auto& [c, u] : users_) {
            // A size of 1 means only "[" is there, so the first user gets no comma; with nobody
            // present the list ends as "[]".
            if (list.size() > 1) list += ",";
            list += UserJson(u);
            others.push_back(c);
          }
          // Added after the loop, so a first introduction neither lists the newcomer to itself nor
          // announces it to itself.
          users_[from] = user;
          std::erase(anonymous_, from);
        }
        list += "]";
        server_.SendData("{'cmd':'C01','status':'OK','users':" + list + "}", *from);
        for (const auto& c : others) server_.SendData("{'cmd':'S01','player':" + UserJson(user) + "}", *c);
      } else if (code == ChatCodes::fc_SendMessage) {
        for (const auto& c : Others(from)) server_.SendData(text, *c);
      }
    } catch (const std::exception&) {
      // What the stand-in cannot read is only kept.
    }
  }
  void OnGone(const std::shared_ptr<ClientData>& c) {
    int id = 0;
    {
      std::lock_guard g(lock_);
      std::erase(anonymous_, c);
      auto it = users_.find(c);
      // A connection that never introduced itself leaves unannounced.
      if (it == users_.end()) return;
      id = it->second.id;
      users_.erase(it);
    }
    for (const auto& o : Others(c)) server_.SendData("{'cmd':'S02','playerId':" + std::to_string(id) + "}", *o);
  }
  // Takes `lock_` itself, and the mutex is not recursive, so callers must have released it.
  std::vector<std::shared_ptr<ClientData>> Others(const std::shared_ptr<ClientData>& from) {
    std::lock_guard g(lock_);
    std::vector<std::shared_ptr<ClientData>> out;
    for (const auto& [c, u] : users_)
      if (c != from) out.push_back(c);
    return out;
  }

  Server server_;
  std::mutex lock_;
  // Ordered by pointer, so the user list does not follow arrival order.
  std::map<std::shared_ptr<ClientData>, ChatUser> users_;
  std::vector<std::shared_ptr<ClientData>> anonymous_;
};

}  // namespace Kelvarin::Net::Testing
