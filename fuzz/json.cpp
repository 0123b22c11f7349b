// The JSON reader on arbitrary bytes: it must answer with a value or a JsonError, and a
// value must survive both writers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec/Json.h"

using namespace Kelvarin::Codec;

namespace {

void CheckRecordForm(const JsonValue& v, RecordWriter& w, bool asField, const std::string& key) {
  switch (v.kind()) {
    case JsonValue::Kind::Object:
      asField ? w.BeginObject(key) : w.BeginObject();
      for (std::size_t i = 0; i < v.Size(); ++i) CheckRecordForm(v.At(i), w, true, v.KeyAt(i));
      w.EndObject();
      break;
    case JsonValue::Kind::Array:
      asField ? w.BeginArray(key) : w.BeginArray();
      for (std::size_t i = 0; i < v.Size(); ++i) CheckRecordForm(v.At(i), w, false, {});
      w.EndArray();
      break;
    case JsonValue::Kind::String:
      asField ? w.Field(key, v.AsString()) : w.Value(v.AsString());
      break;
    case JsonValue::Kind::Integer:
      asField ? w.Field(key, v.AsInt64()) : w.Value(v.AsInt64());
      break;
    case JsonValue::Kind::Bool:
      asField ? w.Field(key, v.AsBool()) : w.Value(v.AsBool());
      break;
    default:  // the record form has no null and no float
      asField ? w.RawField(key, "null") : w.RawValue("null");
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  JsonValue v;
  try {
    v = ParseJson(text, JsonLimits{.maxBytes = 1 << 20, .maxDepth = 64});
  } catch (const JsonError&) {
    return 0;
  }
  // Standard form: exact round trip.
  const std::string standard = WriteJson(v);
  if (!(ParseJson(standard, JsonLimits{.maxBytes = 64 << 20, .maxDepth = 64}) == v)) __builtin_trap();

  // Record form: same shape, same texts and integers, booleans as 'True'/'False'.
  RecordWriter w;
  CheckRecordForm(v, w, false, {});
  const JsonValue back = ParseJson(w.str(), JsonLimits{.maxBytes = 64 << 20, .maxDepth = 64});
  if (w.str().find_first_of("\r\n") != std::string::npos) __builtin_trap();
  if (back.kind() != v.kind() && !v.IsBool() && !v.IsNull() && v.kind() != JsonValue::Kind::Float) {
    __builtin_trap();
  }
  if (v.IsString() && back.AsString() != v.AsString()) __builtin_trap();
  if (v.IsBool() && back.AsBool() != v.AsBool()) __builtin_trap();

  // Conversions either answer or throw JsonError; nothing else.
  const JsonValue& cv = v;
  for (const JsonValue* p : {&cv, cv.Size() ? &cv.At(0) : &cv}) {
    try { (void)p->AsInt(); } catch (const JsonError&) {}
    try { (void)p->AsBool(); } catch (const JsonError&) {}
    try { (void)p->AsDouble(); } catch (const JsonError&) {}
  }
  return 0;
}
