#pragma once

// The bucket queue of the grid's searches. A cell's priority is its SearchPriority
// (distance + heuristic), a small non-negative number; cells of one bucket are chained
// through HexCell::nextWithSamePriority and leave last in, first out.

#include <climits>
#include <vector>

namespace Kelvarin::Hex {

class HexCell;

class HexCellPriorityQueue {
 public:
  int Count() const { return count_; }
  void Enqueue(HexCell* cell);
  // A cell of the lowest priority, or nullptr when the queue is empty.
  HexCell* Dequeue();
  // Moves a queued cell whose priority was oldPriority to its current priority.
  void Change(HexCell* cell, int oldPriority);
  void Clear();

 private:
  std::vector<HexCell*> list_;
  int count_ = 0;
  int minimum_ = INT_MAX;
};

}  // namespace Kelvarin::Hex
