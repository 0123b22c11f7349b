#pragma once

// Little-endian binary records of the old map editor's format. The reader refuses to
// run past the end of its bytes: a cut-off file ends the read with HexReadError instead
// of reading whatever memory follows.

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "codec/Bytes.h"

namespace Kelvarin::Hex {

class HexReadError : public std::runtime_error {
 public:
  HexReadError() : std::runtime_error("the map record ends too early") {}
};

class BinaryWriter {
 public:
  void WriteByte(std::uint8_t value) { bytes_.push_back(value); }
  void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
  void WriteFloat(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

  const Codec::Bytes& Bytes() const { return bytes_; }

 private:
  void WriteUInt32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  Codec::Bytes bytes_;
};

class BinaryReader {
 public:
  explicit BinaryReader(Codec::ByteSpan bytes) : bytes_(bytes) {}

  std::uint8_t ReadByte() {
    Need(1);
    return bytes_[pos_++];
  }
  std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
  float ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return bytes_.size() - pos_; }

 private:
  std::uint32_t ReadUInt32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
  }
  void Need(std::size_t n) const {
    if (Remaining() < n) throw HexReadError();
  }

  Codec::ByteSpan bytes_;
  std::size_t pos_ = 0;
};

}  // namespace Kelvarin::Hex
