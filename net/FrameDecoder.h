#pragma once
// Cuts the received byte stream into messages: each message is UTF-8 text ended by one
// zero byte. Every complete message is handed on as soon as its zero byte is seen, so a
// finished message never waits behind the start of the next one.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>

namespace Kelvarin::Net {

// The largest frame either side accepts or sends, zero byte included. The biggest
// message of the game protocol is an end of turn carrying a saved game and the party's
// state, both as Base64: for the largest map the reader accepts (512 x 512) that is about
// 1.3 MB. Six megabytes, over four times that, leave room for crowded maps and long party records while a
// peer that never sends a zero byte still cannot make a reader hold more than this.
inline constexpr std::size_t kMaxFrameBytes = 6u * 1024u * 1024u;

// Unfinished messages are kept in pages of their own once large: freed, they go straight
// back to the system. From the allocator they would stay with the process, in the
// arena of whichever read thread held them, so a few peers that once sent large
// messages would leave the host that much bigger for good.
template <class T>
struct PagesAllocator {
  using value_type = T;
  static constexpr std::size_t kOwnPagesFrom = 256u * 1024u;
  PagesAllocator() = default;
  template <class U>
  PagesAllocator(const PagesAllocator<U>&) noexcept {}
  static std::size_t Mapped(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
  }
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kOwnPagesFrom) return static_cast<T*>(::operator new(bytes));
    void* p = ::mmap(nullptr, Mapped(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kOwnPagesFrom) {
      ::operator delete(p);
    } else {
      ::munmap(p, Mapped(bytes));
    }
  }
  template <class U>
  bool operator==(const PagesAllocator<U>&) const noexcept {
    return true;
  }
};

class FrameDecoder {
 public:
  explicit FrameDecoder(std::size_t maxFrameBytes = kMaxFrameBytes) : max_(maxFrameBytes) {}

  // Feeds one read. `deliver(std::string_view)` is called once per complete message, in
  // order; it may return false to stop at once (the connection is closing). Returns
  // false when a message grows past the cap or `deliver` asked to stop; the rest of the
  // bytes are then dropped and the decoder must not be fed again.
  template <class Deliver>
  bool Feed(std::string_view bytes, Deliver&& deliver) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      const std::size_t zero = bytes.find('\0', pos);
      if (zero == std::string_view::npos) {
        if (partial_.size() + (bytes.size() - pos) >= max_) return Overflow();
        partial_.append(bytes.substr(pos));
        return true;
      }
      const std::string_view piece = bytes.substr(pos, zero - pos);
      pos = zero + 1;
      if (partial_.size() + piece.size() >= max_) return Overflow();
      bool go;
      if (partial_.empty()) {
        go = deliver(piece);
      } else {
        partial_.append(piece);
        Buffer whole;
        whole.swap(partial_);
        go = deliver(std::string_view(whole));
      }
      if (!go) return false;
    }
    return true;
  }

  // A new cap for what is fed from now on.
  void Limit(std::size_t maxFrameBytes) { max_ = maxFrameBytes; }

  // Bytes of a message whose zero byte has not come yet.
  std::size_t Pending() const { return partial_.size(); }

 private:
  bool Overflow() {
    partial_.clear();
    partial_.shrink_to_fit();
    return false;
  }

  using Buffer = std::basic_string<char, std::char_traits<char>, PagesAllocator<char>>;
  std::size_t max_;
  Buffer partial_;
};

}  // namespace Kelvarin::Net
