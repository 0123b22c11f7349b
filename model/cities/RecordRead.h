#pragma once
// Reading and writing the city records' list texts ('12;5;13;5', '1;4'). Received texts
// come from other devices: every fault is a Codec::JsonError, never a crash.
#include <string>
#include <string_view>
#include <vector>

#include "codec/Invariant.h"
#include "codec/Json.h"
#include "model/EnumTypes.h"
#include "model/RecordRead.h"

namespace Kelvarin::Game::CityDetail {

[[noreturn]] inline void Malformed(const std::string& what) {
  throw Codec::JsonError("city record: " + what, Codec::JsonError::npos);
}

using detail::ForEachProperty;

// The numbers of a ";"-separated text; the empty text is the empty list.
inline std::vector<int> SplitInts(std::string_view text) {
  std::vector<int> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(';', start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
    try {
      out.push_back(Codec::ParseInt(part));
    } catch (const Codec::CodecError&) {
      Malformed("not a number in a list: '" + std::string(part.substr(0, 16)) + "'");
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

template <class E>
E EnumOf(long long number) {
  if (auto e = EnumFromInt<E>(number)) return *e;
  Malformed(std::string("unknown ") + std::string(EnumTraits<E>::typeName) + " " +
            std::to_string(number));
}

template <class E>
std::vector<E> SplitEnums(std::string_view text) {
  std::vector<E> out;
  for (int n : SplitInts(text)) out.push_back(EnumOf<E>(n));
  return out;
}

template <class T>
std::string JoinNumbers(const std::vector<T>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ';';
    out += std::to_string(static_cast<long long>(values[i]));
  }
  return out;
}

}  // namespace Kelvarin::Game::CityDetail
