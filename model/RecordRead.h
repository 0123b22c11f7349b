#pragma once
// Walking a received or saved record: every property in the order it came, the value of
// a known key converted, unknown keys left alone. Shared by every record reader of the
// model, so that all of them refuse a non-object alike.
//
// A peer can send any number that fits 32 bits. Each number is held to what a game can
// reach, with room for a turn's arithmetic on top, so that no later sum, product or
// reservation built on it can overflow; anything else makes the record malformed.
#include <string>
#include <string_view>

#include "codec/Json.h"
#include "model/EnumTypes.h"

namespace Kelvarin::Game::detail {

// Ids are counted per player from index x 100000 (the barbarians from -5000000) and
// players are account ids; a counter one past any of them still fits.
inline constexpr int kMaxId = 1 << 30;
// Stores, treasuries, scores, experience: far beyond a long game, far below overflow.
inline constexpr int kMaxAmount = 10'000'000;
// Strengths of units and cities (power, defence, hit points) and their bonuses.
inline constexpr int kMaxStrength = 100'000;
// Move points in tenths of a plain step: a thousand steps.
inline constexpr int kMaxMove = 10'000;
// Sight and attack ranges in cells: wider than any map a game offers.
inline constexpr int kMaxRange = 100;
// Turns, and counts of turns.
inline constexpr int kMaxTurns = 1'000'000;
// Players in one party, human or computer.
inline constexpr int kMaxPlayers = 64;

// Calls fn(key, value) for each property of an object; anything but an object is a
// malformed record.
template <class Fn>
void ForEachProperty(const Codec::JsonValue& json, Fn&& fn) {
  if (!json.IsObject()) throw Codec::JsonError("JSON: a record must be an object", Codec::JsonError::npos);
  for (std::size_t i = 0; i < json.Size(); ++i) fn(json.KeyAt(i), json.At(i));
}

// An integer in [lo, hi]; `key` names it in the error.
inline int IntIn(const Codec::JsonValue& v, int lo, int hi, std::string_view key) {
  const int n = v.AsInt();
  if (n < lo || n > hi)
    throw Codec::JsonError("JSON: '" + std::string(key) + "' is " + std::to_string(n) + ", outside [" +
                               std::to_string(lo) + ", " + std::to_string(hi) + "]",
                           Codec::JsonError::npos);
  return n;
}

inline int IdIn(const Codec::JsonValue& v, std::string_view key) { return IntIn(v, -kMaxId, kMaxId, key); }

// One of the enumeration's numbers: code indexes tables and switches by them.
template <GameEnum E>
E KnownEnum(const Codec::JsonValue& v, std::string_view key) {
  const int n = v.AsInt();
  if (auto e = EnumFromInt<E>(n)) return *e;
  throw Codec::JsonError("JSON: '" + std::string(key) + "' is " + std::to_string(n) + ", no " +
                             std::string(EnumTraits<E>::typeName),
                         Codec::JsonError::npos);
}

template <class E>
E EnumValue(const Codec::JsonValue& v) {
  // Numbers this build has no name for still travel: a newer peer may know them.
  return static_cast<E>(v.AsInt());
}

}  // namespace Kelvarin::Game::detail
