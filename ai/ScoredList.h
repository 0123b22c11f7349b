#pragma once
// A list of candidates paired with a score, with which the computer players rank things
// (cities by distance, unit types in the construction choice, ...). Entries stay in the
// order they were added until a sort, and every sort is ascending: the first entry has
// the smallest score and the last the largest.
#include <algorithm>
#include <cmath>
#include <vector>

namespace Kelvarin::Utils {

template <class T>
struct ScoredObject {
  float value = 0.0f;
  T data{};
};

template <class T>
class ScoredList {
 public:
  std::vector<ScoredObject<T>> list;

  void Add(T item, float value) { list.push_back({value, std::move(item)}); }
  void Remove(const T& item) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.data == item; });
    if (it != list.end()) list.erase(it);
  }
  bool Contains(const T& item) const {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.data == item; });
  }
  void Sort() {
    // A NaN would break the strict weak ordering std::sort relies on (and can walk it
    // off the end of the list); it sorts before every number instead.
    std::sort(list.begin(), list.end(), [](const ScoredObject<T>& a, const ScoredObject<T>& b) {
      const bool an = std::isnan(a.value), bn = std::isnan(b.value);
      if (an || bn) return an && !bn;
      return a.value < b.value;
    });
  }
  std::vector<ScoredObject<T>>& GetSortedScoreList() {
    Sort();
    return list;
  }
  std::vector<T> GetSortedList() {
    Sort();
    std::vector<T> out;
    out.reserve(list.size());
    for (const auto& e : list) out.push_back(e.data);
    return out;
  }
  template <class Pred>
  bool Exists(Pred&& predicate) const {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return predicate(e.data); });
  }
};

}  // namespace Kelvarin::Utils
