#pragma once
// A list of subscribers that any thread may change while another raises it. The list is
// replaced whole under a short lock (never held while a subscriber runs), and a raise
// runs on the list as it stood when the raise began, so a subscriber that unsubscribes (or resets the event) from inside its
// own call never pulls the list from under the raise.
#include <atomic>
#include <mutex>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Kelvarin::Net {

template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Event() : list_(std::make_shared<const List>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token Subscribe(Handler handler) {
    const Token token = nextToken_.fetch_add(1) + 1;
    Update([&](List& l) { l.push_back({token, handler}); });
    return token;
  }
  void Unsubscribe(Token token) {
    Update([&](List& l) { std::erase_if(l, [&](const Entry& e) { return e.token == token; }); });
  }
  void Reset() {
    std::shared_ptr<const List> empty = std::make_shared<const List>();  // takes the old list
    std::lock_guard g(lock_);
    list_.swap(empty);
  }
  bool HasSubscribers() const { return !Snapshot()->empty(); }
  std::size_t SubscriberCount() const { return Snapshot()->size(); }

  template <class... A>
  void Raise(A&&... args) const {
    const std::shared_ptr<const List> snapshot = Snapshot();
    for (const Entry& e : *snapshot) e.handler(args...);
  }

 private:
  struct Entry {
    Token token;
    Handler handler;
  };
  using List = std::vector<Entry>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard g(lock_);
    return list_;
  }
  template <class F>
  void Update(F&& change) {
    std::shared_ptr<const List> old;  // let go after the lock: handlers' captures may be freed
    std::lock_guard g(lock_);
    auto next = std::make_shared<List>(*list_);
    change(*next);
    old.swap(list_);
    list_ = std::move(next);
  }

  mutable std::mutex lock_;
  std::shared_ptr<const List> list_;
  static inline std::atomic<Token> nextToken_{0};
};

}  // namespace Kelvarin::Net
