/*
 * Turns account actions into HTTP requests and keeps the resulting session in static members, in
 * the settings and in the current party's player. A login call builds its request with Request,
 * sends it through Send, wipes any password it was given, and ends in LoggedIn or LoggedOut, which
 * bring those places into step and call sessionChanged last. GetServers, GetStatus and the two
 * password calls leave the session as it is. On a fresh start Init has to run before
 * ConnectWithToken, which reads the id and token from tokenId.
 */
#include "net/web/VDNAPI.h"

#include <algorithm>
#include <utility>

#include "codec/Base64.h"
#include "model/party/Party.h"
#include "model/party/Player.h"
#include "model/services/Global.h"
#include "model/services/Settings.h"
#include "model/services/TranslationManager.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin::Net {

namespace {

using Codec::JsonValue;

// A missing key, a null and a value of another kind all come out as unset, so an odd text field
// does not fail the answer, unlike a wrong kind in Integer.
std::optional<std::string> Text(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return std::nullopt;
  if (v->IsString()) return v->AsString();
  return std::nullopt;
}

// Missing and null both read as 0, which IsConnected does not accept as an account id.
int Integer(const JsonValue& json, std::string_view key) {
  const JsonValue* v = json.Find(key);
  if (!v || v->IsNull()) return 0;
  return v->AsInt();  // range-checked; a wrong kind fails the whole answer
}

// Keeps numbers the enum does not know out of it: with last = 2, a server status of 3 becomes the
// fallback Down, while 2 is cast to Busy. It relies on the enum's values running from 0 to last
// without gaps.
template <class Enum>
Enum InRange(int value, int last, Enum fallback) {
  return value >= 0 && value <= last ? static_cast<Enum>(value) : fallback;
}

JsonValue TextOrNull(const std::optional<std::string>& text) {
  return text ? JsonValue(*text) : JsonValue();
}

// Overwrites a buffer that held a password before it is freed.
void Wipe(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

// Resetting after the wipe leaves the field unset, so a later ToJson of the same user writes null
// for the password.
void WipePassword(User& user) {
  if (user.password) Wipe(*user.password);
  user.password.reset();
}

std::string Translated(std::string_view key) {
  return Utils::TranslationManager::GetTranslationOrKey(key);
}

// The path must begin with a slash, as it is joined to baseUrl unchanged. With withKey false no
// header is set, and the caller may add its own, as GetServers does.
WebRequest Request(std::string path, WebApiMethodsEnum method, bool withKey) {
  WebRequest r;
  r.url = VDNAPI::baseUrl + path;
  r.method = method;
  r.timeOutMs = VDNAPI::timeOutMs;
  if (withKey) r.headers = WebHeaders{{"Authorization", Game::Settings::apiKey}};
  return r;
}

// The request is taken by value so that its body, which can hold a password in plain JSON, can be
// wiped once the call is over. A null body sends none.
template <class T>
WebAPIResponse<T> Send(WebRequest request, const User* body) {
  if (body) request.body = body->ToJson();
  WebAPIResponse<T> result = WebAPI::Call<T>(request);
  Wipe(request.body);
  return result;
}

// The session is stored and the device's player becomes the account.
void LoggedIn(const std::optional<std::string>& email) {
  // Callers set tokenId and connectedUser before coming here, since everything below is copied
  // from them. Without an e-mail the last one stored is kept.
  if (email) Game::Settings::SetLastEmail(*email);
  Game::Settings::SetToken(VDNAPI::tokenId.token);
  Game::Settings::SetTokenId(VDNAPI::tokenId.id);
  if (auto& party = Game::Global::party; party && party->userPlayer) {
    party->userPlayer->id = VDNAPI::tokenId.id;
    party->userPlayer->name = VDNAPI::connectedUser ? VDNAPI::connectedUser->name.value_or("") : "";
  }
  if (VDNAPI::sessionChanged) VDNAPI::sessionChanged();
}

// The token always goes, so IsConnected turns false either way. With dropId false the account id
// stays in memory and in the settings; the player still falls back to id 0 and the local name.
void LoggedOut(bool dropId) {
  VDNAPI::tokenId.token.clear();
  Game::Settings::SetToken("");
  if (dropId) {
    VDNAPI::tokenId.id = 0;
    Game::Settings::SetTokenId(0);
  }
  if (auto& party = Game::Global::party; party && party->userPlayer) {
    party->userPlayer->id = 0;
    party->userPlayer->name = Game::Settings::name;
  }
  if (VDNAPI::sessionChanged) VDNAPI::sessionChanged();
}

// The logins whose answer is the user: the session comes from it.
std::optional<std::string> UserLogin(WebAPIResponse<std::optional<User>> r,
                                     std::optional<std::string> email, bool emailFromAnswer,
                                     bool dropIdOnFailure, std::optional<std::string> failure) {
  // A 200 without a user in it counts as a failed login.
  if (r.status == 200 && r.data) {
    VDNAPI::connectedUser = std::move(*r.data);
    VDNAPI::tokenId.id = VDNAPI::connectedUser->id;
    VDNAPI::tokenId.token = VDNAPI::connectedUser->token.value_or("");
    LoggedIn(emailFromAnswer ? VDNAPI::connectedUser->email : email);
    return std::nullopt;
  }
  // The text is scrubbed before LoggedOut clears the token; afterwards Scrub would have no token
  // to look for.
  std::string text = failure ? *failure : VDNAPI::Scrub(r.error.value_or(Translated("Error")));
  LoggedOut(dropIdOnFailure);
  return text;
}

}  // namespace

TokenId TokenId::FromJson(const JsonValue& json) {
  TokenId t;
  t.id = Integer(json, "id");
  t.token = Text(json, "token").value_or("");
  return t;
}

User User::FromJson(const JsonValue& json) {
  User u;
  u.id = Integer(json, "id");
  u.name = Text(json, "name");
  u.email = Text(json, "email");
  u.password = Text(json, "password");
  u.country = Text(json, "country");
  u.language = Text(json, "language");
  u.token = Text(json, "token");
  u.xiaomi_Id = Text(json, "xiaomi_Id");
  // Assigned only when present, so a missing value leaves the default date in place.
  if (auto last = Text(json, "lastConnection")) u.lastConnection = *last;
  u.relationStatus = InRange(Integer(json, "relationStatus"), 4, UserRelationEnum::Unknown);
  if (const JsonValue* c = json.Find("isConnected"); c && c->IsBool()) u.isConnected = c->AsBool();
  return u;
}

User User::FromChatJson(const JsonValue& json) {
  User u;
  u.id = Integer(json, "id");
  u.name = Text(json, "name");
  u.country = Text(json, "country");
  u.language = Text(json, "language");
  return u;
}

std::string User::ToJson() const {
  JsonValue o = JsonValue::MakeObject();
  o.Add("id", id);
  o.Add("name", TextOrNull(name));
  o.Add("email", TextOrNull(email));
  o.Add("password", TextOrNull(password));
  o.Add("country", TextOrNull(country));
  o.Add("language", TextOrNull(language));
  o.Add("token", TextOrNull(token));
  o.Add("xiaomi_Id", TextOrNull(xiaomi_Id));
  o.Add("lastConnection", lastConnection);
  o.Add("relationStatus", static_cast<int>(relationStatus));
  o.Add("isConnected", isConnected);
  return Codec::WriteJson(o);
}

// The friends are moved out and the flag is saved first because the whole-object assignment
// overwrites both; they are then put back into dest.
void User::CopyTo(User& dest) const {
  auto keepFriends = std::move(dest.friends);
  const bool connected = dest.isConnected;
  dest = *this;
  dest.friends = std::move(keepFriends);
  dest.isConnected = connected;
}

WorldServer WorldServer::FromJson(const JsonValue& json) {
  WorldServer s;
  s.id = Integer(json, "id");
  s.name = Text(json, "name").value_or("");
  s.dnsName = Text(json, "dnsName").value_or("");
  s.ipV4 = Text(json, "ipV4").value_or("");
  s.ipV6 = Text(json, "ipV6").value_or("");
  // An unknown state cannot be played on.
  s.status = InRange(Integer(json, "status"), 2, ServerStatus::Down);
  // Clamped before narrowing to a byte: 300 becomes 255, where a bare cast would wrap to 44.
  s.loadLevel = static_cast<std::uint8_t>(std::clamp(Integer(json, "loadLevel"), 0, 255));
  if (auto icon = Text(json, "icon"); icon && !icon->empty()) {
    try {
      s.icon = Codec::DecodeBase64(*icon);
    } catch (const Codec::CodecError&) {
      s.icon.clear();  // a broken picture leaves the row without one
    }
  }
  s.message = Text(json, "message").value_or("");
  return s;
}

std::optional<std::string> VDNAPI::Register(User& user) {
  auto r = Send<std::optional<TokenId>>(Request("/api/v1/user", WebApiMethodsEnum::POST, true),
                                        &user);
  // Wiped before the user is copied below, so connectedUser never receives the password.
  WipePassword(user);
  if (r.status == 200 && r.data) {
    tokenId = *r.data;
    // The service answers with just an id and a token, so the connected user is built from what
    // was sent plus those two.
    User sent = user;
    sent.id = tokenId.id;
    sent.token = tokenId.token;
    connectedUser = std::move(sent);
    LoggedIn(user.email);
    return std::nullopt;
  }
  LoggedOut(true);
  // A 409 is the one status given its own text; any other failure shows the general one.
  return Translated(r.status == 409 ? "NameAlreadyUsed" : "Error");
}

// The e-mail remembered is the one typed, not the one in the answer, and a failure shows a fixed
// text instead of the service's.
std::optional<std::string> VDNAPI::ConnectWithCredential(User& user) {
  auto r = Send<std::optional<User>>(
      Request("/api/v1/user/connect", WebApiMethodsEnum::POST, true), &user);
  WipePassword(user);
  return UserLogin(std::move(r), user.email, false, true, Translated("Error"));
}

// Id and token travel in the path, without the Authorization header. The token is escaped so that
// a slash in it cannot start a new path segment. On failure the id is kept and only the token is
// dropped.
std::optional<std::string> VDNAPI::ConnectWithToken() {
  auto r = Send<std::optional<User>>(
      Request("/api/v1/user/token/" + std::to_string(tokenId.id) + "/" + FormEscape(tokenId.token),
              WebApiMethodsEnum::GET, false),
      nullptr);
  return UserLogin(std::move(r), std::nullopt, true, false, std::nullopt);
}

std::optional<std::string> VDNAPI::ConnectWithMiUser(const std::string& xiaomi_Id) {
  auto r = Send<std::optional<User>>(
      Request("/api/v1/miuser/" + FormEscape(xiaomi_Id), WebApiMethodsEnum::GET, true), nullptr);
  if (r.status == 200 && r.data) {
    connectedUser = std::move(*r.data);
    tokenId = {connectedUser->id, connectedUser->token.value_or("")};
    LoggedIn(std::nullopt);
    return std::nullopt;
  }
  // As in UserLogin, scrubbing has to come before LoggedOut.
  std::string text = Scrub(r.error.value_or(Translated("Error")));
  LoggedOut(false);
  return text;
}

std::optional<std::string> VDNAPI::CreateXiaomiUser(User& user) {
  auto r = Send<std::optional<User>>(Request("/api/v1/miuser/", WebApiMethodsEnum::POST, true),
                                     &user);
  WipePassword(user);
  if (r.status == 200 && r.data) {
    connectedUser = std::move(*r.data);
    tokenId = {connectedUser->id, connectedUser->token.value_or("")};
    LoggedIn(std::nullopt);
    return std::nullopt;
  }
  LoggedOut(false);
  return Translated(r.status == 409 ? "NameAlreadyUsed" : "Error");
}

WebAPIResponse<std::vector<WorldServer>> VDNAPI::GetServers() {
  WebRequest request = Request("/api/v2/server", WebApiMethodsEnum::GET, false);
  // This call identifies itself by the session's id and token in place of the API key.
  request.headers = WebHeaders{{"id", std::to_string(tokenId.id)}, {"token", tokenId.token}};
  auto r = WebAPI::Call<std::vector<WorldServer>>(request);
  if (r.error) r.error = Scrub(std::move(*r.error));
  return r;
}

bool VDNAPI::GetStatus() {
  return Send<std::string>(Request("/api/v1/status", WebApiMethodsEnum::GET, true), nullptr)
             .status == 200;
}

bool VDNAPI::ResetPassword(User& user) {
  const bool ok = Send<std::string>(Request("/api/v1/user/resetpassword", WebApiMethodsEnum::POST,
                                            true),
                                    &user)
                      .status == 200;
  WipePassword(user);
  return ok;
}

// The code is part of the path: 1234 posts the user to /api/v1/user/resetpassword/1234.
bool VDNAPI::ChangePassword(int code, User& user) {
  const bool ok = Send<std::string>(Request("/api/v1/user/resetpassword/" + std::to_string(code),
                                            WebApiMethodsEnum::POST, true),
                                    &user)
                      .status == 200;
  WipePassword(user);
  return ok;
}

void VDNAPI::Init() { tokenId = {Game::Settings::tokenId, Game::Settings::token}; }

// Clears memory only: the stored session stays in the settings, so a later Init brings it back,
// and sessionChanged is not called.
void VDNAPI::Reset() {
  tokenId = {};
  connectedUser.reset();
}

std::string VDNAPI::Scrub(std::string text, const std::string& secret) {
  for (const std::string* s : {static_cast<const std::string*>(&tokenId.token), &secret}) {
    // An empty search text matches at every position, so without this skip the loop would insert
    // asterisks forever.
    if (s->empty()) continue;
    for (std::size_t at = text.find(*s); at != std::string::npos; at = text.find(*s, at + 3)) {
      text.replace(at, s->size(), "***");
    }
  }
  return text;
}

}  // namespace Kelvarin::Net
