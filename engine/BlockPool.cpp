#include "engine/BlockPool.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Kelvarin::Engine {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// One huge page on the usual x86-64 and ARM64 systems.
constexpr std::size_t kSlab = std::size_t{2} << 20;

}  // namespace

BlockPool::BlockPool(std::size_t blockSize)
    : size_(blockSize),
      block_((blockSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t)) {}

void* BlockPool::Allocate(std::size_t size) {
  if (!kPooled || size != size_ || block_ > kSlab / 8) return ::operator new(size);
  std::lock_guard lock(mutex_);
  if (FreeBlock* b = free_) {
    free_ = b->next;
    return b;
  }
  if (static_cast<std::size_t>(end_ - next_) < block_) {
    void* slab = std::aligned_alloc(kSlab, kSlab);
    if (!slab) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // A hint only: without huge pages the slab fills page by page as before.
    madvise(slab, kSlab, MADV_HUGEPAGE);
#endif
    next_ = static_cast<char*>(slab);
    end_ = next_ + kSlab;
  }
  void* p = next_;
  next_ += block_;
  return p;
}

void BlockPool::Deallocate(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size != size_ || block_ > kSlab / 8) {
    ::operator delete(p);  // the unsized form: not every compiler declares the sized one by default
    return;
  }
  std::lock_guard lock(mutex_);
  free_ = new (p) FreeBlock{free_};
}

}  // namespace Kelvarin::Engine
