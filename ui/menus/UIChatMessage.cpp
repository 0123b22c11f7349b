/*
 * Runs the chat window: it connects as the current user, lists the users and messages, and sends
 * what is typed. Events from the connection may arrive on its read thread, so Connect wraps those
 * that touch the window in work handed to post, which by default runs it on the main thread. The
 * user is shared with the connection through a locked copy. Rows are scene objects under the two
 * lists; users_ pairs each user with a row, while message rows are found through the list itself.
 */
#include "ui/menus/UIChatMessage.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "model/rules/GameData.h"
#include "model/services/MainThreadDispatcher.h"
#include "ui/common/Sprites.h"

namespace Kelvarin::UI {

namespace Ui = Engine::Ui;
using Net::ChatUser;

// Puts an invisible character after each '<', so "<b>" is displayed as typed instead of being read
// as a tag. Going byte by byte suits UTF-8, where '<' never occurs inside a longer character.
std::string EscapeRichText(std::string_view text) {
  static constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out.push_back(c);
    if (c == '<') out += kWordJoiner;
  }
  return out;
}

// Only the colour tags added here take effect; the name and the message are both escaped.
std::string ChatLine(std::string_view playerName, std::string_view message) {
  return "<color=cyan>" + EscapeRichText(playerName) + ": </color>" + EscapeRichText(message);
}

std::string TrimmedChat(std::string_view input) {
  auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!input.empty() && space(input.front())) input.remove_prefix(1);
  while (!input.empty() && space(input.back())) input.remove_suffix(1);
  return std::string(input);
}

UIChatMessage::UIChatMessage()
    : post([](std::function<void()> action) { Utils::MainThreadDispatcher::Enqueue(std::move(action)); }),
      chat_(std::make_unique<Net::VDNChat>()) {
  // The connection reads the user from the locked copy that Connect fills, not from the window's
  // own connectedUser. The lambda holds the copy itself and does not refer to the window.
  chat_->connectedUser = [copy = userCopy_]() -> std::optional<ChatUser> {
    std::lock_guard g(copy->lock);
    return copy->user;
  };
}

UIChatMessage::~UIChatMessage() {
  // The connection goes first: its read thread may be inside one of this window's handlers.
  chat_->ResetEvents();
  chat_.reset();
}

void UIChatMessage::Bind(Bindings& b) {
  usersList_ = b.Get<Ui::RectTransform>("Box/Users/Viewport/Content");
  messagesList_ = b.Get<Ui::RectTransform>("Box/Messages/Viewport/Content");
  scroll_ = b.Get<Ui::ScrollRect>("Box/Messages");
  input_ = b.Get<Ui::InputField>("Box/Input");
  if (auto* send = b.Get<Ui::Button>("Box/Send").Get()) send->onClick.AddListener(*this, [this] { SendMessageToUsers(); });
  if (auto* close = b.Get<Ui::Button>("Box/Close").Get()) close->onClick.AddListener(*this, [this] { Hide(); });
}

void UIChatMessage::ResetNetEvents() {
  // The tokens lie in the order Connect subscribes, so each index belongs to one event. An added
  // event needs its place in both methods and a new count here.
  if (tokens_.size() == 6) {
    chat_->ClientConnected.Unsubscribe(tokens_[0]);
    chat_->ClientDisconnected.Unsubscribe(tokens_[1]);
    chat_->ClientInitialized.Unsubscribe(tokens_[2]);
    chat_->UserDisconnected.Unsubscribe(tokens_[3]);
    chat_->NewUserConnected.Unsubscribe(tokens_[4]);
    chat_->MessageReceived.Unsubscribe(tokens_[5]);
  }
  tokens_.clear();
}

// Drops the old subscriptions and connection before anything else, so calling it without a user
// leaves the chat disconnected. The new connection is opened last, when the user copy and the
// handlers are in place.
void UIChatMessage::Connect() {
  ResetNetEvents();
  if (chat_->IsConnected()) {
    chat_->ResetEvents();
    chat_->Disconnect();
  }
  const std::optional<ChatUser> user = connectedUser ? connectedUser() : std::nullopt;
  {
    std::lock_guard g(userCopy_->lock);
    userCopy_->user = user;
  }
  if (!user) return;
  chat_->ResetEvents();
  // Made here, on the main thread; the read thread only copies it into what it posts.
  const Engine::Handle<UIChatMessage> self(this);
  // The handle is looked up when the work runs, not when it is posted, so work that outlives the
  // window does nothing.
  auto later = [self, post = post](std::function<void(UIChatMessage&)> work) {
    if (!post) return;
    post([self, work = std::move(work)] {
      if (UIChatMessage* window = self.Get()) work(*window);
    });
  };
  Net::VDNChat* chat = chat_.get();
  // Init touches no part of the window, so it is called directly and not posted.
  tokens_.push_back(chat->ClientConnected.Subscribe([chat] { chat->Init(); }));
  // Does nothing, but its token keeps the indexes and the count that ResetNetEvents relies on.
  tokens_.push_back(chat->ClientDisconnected.Subscribe([] {}));
  tokens_.push_back(chat->ClientInitialized.Subscribe([later](const std::vector<ChatUser>& users) {
    // The users are captured by value because the work runs after the handler has returned.
    // Clearing first keeps a reconnection from adding to the old rows.
    later([users](UIChatMessage& w) {
      w.ClearUsers();
      for (const ChatUser& u : users) w.AddUser(u);
    });
  }));
  tokens_.push_back(chat->UserDisconnected.Subscribe([later](int id) {
    later([id](UIChatMessage& w) { w.RemoveUser(id); });
  }));
  tokens_.push_back(chat->NewUserConnected.Subscribe([later](const ChatUser& user) {
    later([user](UIChatMessage& w) { w.AddUser(user); });
  }));
  tokens_.push_back(chat->MessageReceived.Subscribe([later](const std::string& player, const std::string& text) {
    later([player, text](UIChatMessage& w) { w.AddMessage(player, text); });
  }));
  chat_->Connect(address, port);
}

void UIChatMessage::SendMessageToUsers() {
  Ui::InputField* input = input_.Get();
  if (!input) return;
  std::string text = TrimmedChat(input->GetText());
  // Input of blanks alone is not sent and stays in the field.
  if (text.empty()) return;
  if (const std::optional<ChatUser> user = connectedUser ? connectedUser() : std::nullopt) AddMessage(user->name, text);
  chat_->SendMessage(text);
  input->SetText("");
}

void UIChatMessage::AddMessage(const std::string& playerName, const std::string& message) {
  Ui::RectTransform* list = messagesList_.Get();
  if (!list) return;
  Engine::Engine& engine = GetEngine();
  Engine::Object& row = engine.CreateObject("Message", &list->GetObject());
  Ui::RequireRect(row);
  Ui::Text& t = row.AddComponent<Ui::Text>();
  t.SetFontSize(16);
  t.SetAlignment(Ui::TextAnchor::UpperLeft);
  // Needed for the coloured name from ChatLine, which is why the texts are escaped there.
  t.SetRichText(true);
  t.SetText(ChatLine(playerName, message));
  if (Ui::ScrollRect* s = scroll_.Get()) s->SetNormalizedPosition({0, 0});
  // The new row has not been laid out yet, so the position set above may fall short of the end;
  // the routine sets it again at the end of the frame.
  if (IsShown()) StartRoutine(ScrollDown(), "ScrollDown");
}

Engine::Routine UIChatMessage::ScrollDown() {
  co_await Engine::EndOfFrame();
  // The layout is rebuilt before scrolling so that the position applies to the list's new height.
  // Both handles are looked up after the wait, as the objects may have gone meanwhile.
  if (Ui::RectTransform* list = messagesList_.Get()) Ui::RebuildLayout(*list);
  if (Ui::ScrollRect* s = scroll_.Get()) s->SetNormalizedPosition({0, 0});
}

// Trims the oldest messages while the window is shown; rows gathered while it was hidden are
// trimmed at the first update after it opens.
void UIChatMessage::OnUpdate() {
  if (!IsShown()) return;
  Ui::RectTransform* list = messagesList_.Get();
  if (!list) return;
  // An empty name marks a row already being dropped, so it is not counted again.
  std::vector<Engine::Object*> rows;
  for (Engine::Object* row : list->GetObject().Children())
    if (!row->Name().empty()) rows.push_back(row);
  if (rows.size() <= kChatRowsKept) return;
  // Three rows over the limit means indexes 0, 1 and 2 go, the oldest ones.
  for (std::size_t i = 0; i + kChatRowsKept < rows.size(); ++i) {
    // Gone from the list at once; destroyed at the end of the frame.
    rows[i]->SetName("");
    rows[i]->SetActive(false);
    rows[i]->Destroy();
  }
}

void UIChatMessage::AddUser(const ChatUser& user) {
  Ui::RectTransform* list = usersList_.Get();
  if (!list) return;
  Engine::Engine& engine = GetEngine();
  Engine::Object& row = engine.CreateObject("User", &list->GetObject());
  Ui::RequireRect(row);
  row.AddComponent<Ui::LayoutElement>().SetPreferredHeight(30);
  auto& layout = row.AddComponent<Ui::HorizontalLayoutGroup>();
  layout.SetSpacing(8);
  layout.SetChildForceExpandWidth(false);

  Engine::Object& flag = engine.CreateObject("Flag", &row);
  Ui::RequireRect(flag);
  flag.AddComponent<Ui::LayoutElement>().SetPreferredWidth(40);
  Ui::Image& image = flag.AddComponent<Ui::Image>();
  // A dull colour stands in for the flag. It turns white, which leaves a picture untinted, only
  // when the icon could be shown.
  image.SetColor({0.25f, 0.3f, 0.38f, 1});
  std::string code = user.country;
  // The country is looked up in lower case, so "BR" is searched as "br".
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
  if (const Game::GameData* rules = Game::GameData::instance.get())
    if (const Game::Country* country = rules->GetCountry(code))
      if (ShowIcon(image, country->fileIcon)) image.SetColor({1, 1, 1, 1});

  auto text = [&](const char* name, const std::string& value, float width, Engine::Color color) {
    Engine::Object& o = engine.CreateObject(name, &row);
    Ui::RequireRect(o);
    o.AddComponent<Ui::LayoutElement>().SetPreferredWidth(width);
    Ui::Text& t = o.AddComponent<Ui::Text>();
    t.SetRichText(false);  // names come from other users
    t.SetText(value);
    t.SetFontSize(15);
    t.SetWrap(false);
    t.SetColor(color);
    t.SetAlignment(Ui::TextAnchor::MiddleLeft);
  };
  text("Name", user.name, 130, {1, 1, 1, 1});
  text("Language", user.language, 70, {0.66f, 0.77f, 0.87f, 1});
  // Keeps the user beside a handle to the row, so RemoveUser can find the row by id.
  users_.push_back({user, Engine::ObjectHandle(&row)});
}

void UIChatMessage::RemoveUser(int userId) {
  auto it = std::find_if(users_.begin(), users_.end(), [&](const UserRow& r) { return r.user.id == userId; });
  // An unknown id is ignored. When the row object is already gone, the entry is still erased
  // below.
  if (it == users_.end()) return;
  if (Engine::Object* row = it->row.Get()) {
    row->SetName("");
    row->SetActive(false);
    row->Destroy();
  }
  users_.erase(it);
}

void UIChatMessage::ClearUsers() {
  for (UserRow& r : users_)
    if (Engine::Object* row = r.row.Get()) {
      row->SetName("");
      row->SetActive(false);
      row->Destroy();
    }
  users_.clear();
}

// Read from users_, so the names come in the order the users were added, whatever the state of
// their rows.
std::vector<std::string> UIChatMessage::UserNames() const {
  std::vector<std::string> out;
  for (const UserRow& r : users_) out.push_back(r.user.name);
  return out;
}

// Skips inactive rows, because those dropped by OnUpdate may remain children of the list until the
// frame ends. The texts come back as displayed, with colour tags and escapes.
std::vector<std::string> UIChatMessage::MessageRows() const {
  std::vector<std::string> out;
  if (const Ui::RectTransform* list = messagesList_.Get())
    for (Engine::Object* row : list->GetObject().Children())
      if (row->ActiveSelf())
        if (const Ui::Text* t = row->GetComponent<Ui::Text>()) out.push_back(t->GetText());
  return out;
}

}  // namespace Kelvarin::UI
