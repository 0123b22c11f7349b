#pragma once
// The game's JSON: a reader that takes both the hand-built single-quoted texts of the
// records and protocol and standard double-quoted JSON, a value tree that keeps property
// order and duplicate keys, the writer of the record form and the writer of compact
// standard JSON.
//
// Errors: ParseJson throws JsonError with the byte offset of the fault; a conversion
// that does not fit (a text read as a number, a number out of range, an index past the
// end) throws JsonError with offset == npos. JsonError is a CodecError.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "codec/Error.h"

namespace Kelvarin::Codec {

struct JsonError : CodecError {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  JsonError(const std::string& message, std::size_t offset_);
  std::size_t offset;  // byte offset in the parsed text; npos for conversion errors
};

// Received texts come from other devices; these bound what one text may cost.
struct JsonLimits {
  std::size_t maxBytes = 64u * 1024u * 1024u;  // larger texts are refused unread
  std::size_t maxDepth = 128;                  // nesting of arrays and objects
};

class JsonValue {
 public:
  enum class Kind { Null, Bool, Integer, Float, String, Array, Object };

  JsonValue() noexcept = default;  // null
  JsonValue(std::nullptr_t) noexcept {}
  JsonValue(bool value) noexcept;
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  JsonValue(T value) : JsonValue(FromInteger(value)) {}
  JsonValue(double value) noexcept;
  JsonValue(std::string value) noexcept;
  JsonValue(std::string_view value);
  JsonValue(const char* value);

  static JsonValue MakeArray();
  static JsonValue MakeObject();

  Kind kind() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool IsBool() const { return kind_ == Kind::Bool; }
  bool IsInteger() const { return kind_ == Kind::Integer; }
  bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsObject() const { return kind_ == Kind::Object; }

  // true/false, and the texts "True"/"False" in any letter case (the record form).
  bool AsBool() const;
  // Integers, and floats with an integral value; range-checked.
  std::int64_t AsInt64() const;
  int AsInt() const;
  double AsDouble() const;  // any number
  const std::string& AsString() const;

  std::size_t Size() const;  // array elements or object properties; 0 for the rest
  const JsonValue& At(std::size_t i) const;           // element or property value
  const std::string& KeyAt(std::size_t i) const;      // property name (objects only)
  const JsonValue* Find(std::string_view key) const;  // first property with that key

  // Builders. Objects keep insertion order and allow duplicate keys.
  JsonValue& Append(JsonValue value);                   // arrays; returns the new element
  JsonValue& Add(std::string key, JsonValue value);     // objects; returns the new value

  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  template <std::integral T>
  static JsonValue FromInteger(T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(std::int64_t)) {
      if (value > static_cast<T>(INT64_MAX)) {
        throw JsonError("JSON: integer too large", JsonError::npos);
      }
    }
    JsonValue v;
    v.kind_ = Kind::Integer;
    v.int_ = static_cast<std::int64_t>(value);
    return v;
  }
  [[noreturn]] void WrongKind(const char* wanted) const;

  Kind kind_ = Kind::Null;
  union {
    bool bool_;
    std::int64_t int_ = 0;
    double float_;
  };
  std::string string_;
  std::vector<JsonValue> items_;   // array elements, or object property values
  std::vector<std::string> keys_;  // object property names, parallel to items_

  friend class JsonParser;
};

// Reads one JSON value (a leading UTF-8 byte-order mark is skipped). Throws JsonError.
JsonValue ParseJson(std::string_view text, const JsonLimits& limits = {});

// Compact standard JSON (double quotes, no spaces) in the value's stored key order: the
// form relayed by the LAN host and sent in HTTP bodies. Non-finite floats throw JsonError.
std::string WriteJson(const JsonValue& value);

// The model's record form: single-quoted keys and texts, no spaces, keys in the order the
// caller writes them, booleans as 'True'/'False', numbers bare. Inside a text a backslash
// or a single quote gets a backslash and control characters become JSON escapes, so a
// text can neither end its quotes early nor break a line-based file.
//   RecordWriter w; w.BeginObject(); w.Field("id", 3); w.Field("isCapital", true);
//   w.EndObject();  // w.str() == "{'id':3,'isCapital':'True'}"
// Misuse (a field outside an object, unbalanced ends) throws CodecError.
class RecordWriter {
 public:
  void BeginObject();                      // at the top or as an array element
  void BeginObject(std::string_view key);  // as a property
  void EndObject();
  void BeginArray();
  void BeginArray(std::string_view key);
  void EndArray();

  void Field(std::string_view key, std::string_view text);
  void Field(std::string_view key, const char* text) { Field(key, std::string_view(text)); }
  void Field(std::string_view key, bool value);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void Field(std::string_view key, T value) {
    Key(key);
    Integer(static_cast<std::int64_t>(value));
  }
  // An embedded record already written by its own writer, inserted unquoted.
  void RawField(std::string_view key, std::string_view json);

  void Value(std::string_view text);  // array elements
  void Value(const char* text) { Value(std::string_view(text)); }
  void Value(bool value);
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  void Value(T value) {
    Element();
    Integer(static_cast<std::int64_t>(value));
  }
  void RawValue(std::string_view json);

  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  const std::string& str() const { return out_; }
  std::string Take();  // the text, leaving the writer empty

 private:
  void Key(std::string_view key);
  void Element();
  void Integer(std::int64_t value);
  void Quoted(std::string_view text);

  std::string out_;
  std::vector<char> open_;  // '{' or '[' per open container
  bool needComma_ = false;
};

// A text in the record form's quoting, without the quotes: for callers that build a
// record by hand around it.
std::string EscapeRecordText(std::string_view text);

}  // namespace Kelvarin::Codec
