#pragma once

// Blocks of one size for what a scene makes by the thousand (scene objects, map cells).
//
// A large map makes tens of thousands of them in one go, and took more time in fresh
// pages being faulted in one at a time than in anything it did with them. The pool
// carves its blocks from large slabs that the system may back with huge pages, and keeps
// the blocks given back for the next ones (a new map after the last). Slabs are never
// returned. Thread-safe; sanitizer builds use the ordinary heap, so that their checks
// still see every block.

#include <cstddef>
#include <mutex>

namespace Kelvarin::Engine {

class BlockPool {
 public:
  explicit BlockPool(std::size_t blockSize);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // For class-specific operator new/delete: blocks of any other size (a derived class)
  // come from the ordinary heap.
  void* Allocate(std::size_t size);
  void Deallocate(void* p, std::size_t size) noexcept;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  const std::size_t size_;   // what the class asks for
  const std::size_t block_;  // that, rounded up to keep blocks aligned
  std::mutex mutex_;
  FreeBlock* free_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace Kelvarin::Engine
