#pragma once
// The last few entries of a history that grows for as long as a game is played (the
// messages and questions the world has shown). The screen shows one at a time and tests
// read the latest, so only the newest `limit` are kept: a game of 500 turns holds no more
// than one of five.
#include <cstddef>
#include <deque>
#include <utility>

namespace Kelvarin::Game {

template <class T, std::size_t limit = 64>
class RecentHistory {
 public:
  static constexpr std::size_t kLimit = limit;

  void push_back(T entry) {
    entries_.push_back(std::move(entry));
    if (entries_.size() > limit) entries_.pop_front();
    ++total_;
  }
  void clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Every entry ever added, the dropped ones too.
  std::size_t total() const { return total_; }
  const T& front() const { return entries_.front(); }
  const T& back() const { return entries_.back(); }
  const T& operator[](std::size_t i) const { return entries_[i]; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::deque<T> entries_;
  std::size_t total_ = 0;
};

}  // namespace Kelvarin::Game
