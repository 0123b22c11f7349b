#pragma once
// Cuts the received byte stream into messages: each message is UTF-8 text ended by one
// zero byte. Every complete message is handed on as soon as its zero byte is seen, so a
// finished message never waits behind the start of the next one.
#include <cstddef>
#include <string>
#include <string_view>

namespace Kelvarin::Net {

// The largest frame either side accepts or sends, zero byte included. The biggest
// message of the game protocol is an end of turn carrying a saved game and the party's
// state, both as Base64: for the largest map the reader accepts (512 x 512) that is about
// 1.3 MB. Six megabytes, over four times that, leave room for crowded maps and long party records while a
// peer that never sends a zero byte still cannot make a reader hold more than this.
inline constexpr std::size_t kMaxFrameBytes = 6u * 1024u * 1024u;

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
        std::string whole;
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

  std::size_t max_;
  std::string partial_;
};

}  // namespace Kelvarin::Net
