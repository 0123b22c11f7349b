#pragma once
// Walking a received or saved record: every property in the order it came, the value of
// a known key converted, unknown keys left alone. Shared by every record reader of the
// model, so that all of them refuse a non-object alike.
#include <string>

#include "codec/Json.h"

namespace Kelvarin::Game::detail {

// Calls fn(key, value) for each property of an object; anything but an object is a
// malformed record.
template <class Fn>
void ForEachProperty(const Codec::JsonValue& json, Fn&& fn) {
  if (!json.IsObject()) throw Codec::JsonError("JSON: a record must be an object", Codec::JsonError::npos);
  for (std::size_t i = 0; i < json.Size(); ++i) fn(json.KeyAt(i), json.At(i));
}

template <class E>
E EnumValue(const Codec::JsonValue& v) {
  // Numbers this build has no name for still travel: a newer peer may know them.
  return static_cast<E>(v.AsInt());
}

}  // namespace Kelvarin::Game::detail
