/*
 * Files cells in an array of linked lists indexed by priority; minimum_ is a lower bound on the
 * first occupied bucket, where Dequeue starts its upward scan.
 */
#include "model/hex/HexCellPriorityQueue.h"

#include "model/hex/HexCell.h"

namespace Kelvarin::Hex {

void HexCellPriorityQueue::Enqueue(HexCell* cell) {
  ++count_;
  int priority = cell->SearchPriority();
  // A negative priority would index before the buckets; the searches never make one,
  // but the queue stays sound if a caller does.
  if (priority < 0) priority = 0;
  if (priority < minimum_) minimum_ = priority;
  if (static_cast<std::size_t>(priority) >= list_.size())
    list_.resize(static_cast<std::size_t>(priority) + 1, nullptr);
  cell->nextWithSamePriority = list_[static_cast<std::size_t>(priority)];
  list_[static_cast<std::size_t>(priority)] = cell;
}

HexCell* HexCellPriorityQueue::Dequeue() {
  for (std::size_t i = minimum_ < 0 ? 0 : static_cast<std::size_t>(minimum_); i < list_.size();
       ++i) {
    HexCell* cell = list_[i];
    if (cell) {
      --count_;
      list_[i] = cell->nextWithSamePriority;
      // Not i + 1, as the bucket may hold more cells; Enqueue lowers it again for a smaller
      // priority.
      minimum_ = static_cast<int>(i);
      return cell;
    }
  }
  return nullptr;
}

void HexCellPriorityQueue::Change(HexCell* cell, int oldPriority) {
  if (oldPriority < 0) oldPriority = 0;
  if (static_cast<std::size_t>(oldPriority) < list_.size()) {
    HexCell*& head = list_[static_cast<std::size_t>(oldPriority)];
    if (head == cell) {
      head = cell->nextWithSamePriority;
    } else {
      for (HexCell* current = head; current; current = current->nextWithSamePriority) {
        if (current->nextWithSamePriority == cell) {
          current->nextWithSamePriority = cell->nextWithSamePriority;
          break;
        }
      }
    }
  }
  // Must follow the unlinking, since Enqueue overwrites the link the old chain runs through. It
  // also counts the cell a second time, which the decrement takes back.
  Enqueue(cell);
  --count_;
}

void HexCellPriorityQueue::Clear() {
  list_.clear();
  count_ = 0;
  // Above every bucket index, so the next Enqueue replaces it with its own priority.
  minimum_ = INT_MAX;
}

}  // namespace Kelvarin::Hex
