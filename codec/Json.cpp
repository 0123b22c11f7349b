/*
 * Reads JSON text into a tree of JsonValue and writes JSON in two styles. ParseJson runs a
 * recursive-descent parser that moves one position forward over the text, fills each value in its
 * parent's slot and throws JsonError with a byte offset on bad input. WriteJson walks a finished
 * tree and produces compact standard JSON. RecordWriter needs no tree: its caller makes Begin,
 * field and End calls in document order, while it tracks open containers and commas and quotes
 * with apostrophes. Both writers share the escaping and integer helpers.
 */
#include "codec/Json.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "codec/Text.h"

namespace Kelvarin::Codec {

namespace {

// npos marks an error with no place in a text, such as a wrong kind asked of a tree, and leaves
// the message bare.
std::string WithOffset(const std::string& message, std::size_t offset) {
  if (offset == JsonError::npos) return message;
  return message + " at byte " + std::to_string(offset);
}

// Uses the shortest UTF-8 form: the first byte carries the length mark and the top bits, each
// later byte six bits more. U+00E9 becomes C3 A9, as 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
// Surrogates are not checked here; ParseString refuses or combines them first.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Escapes shared by both writers; `quote` is the character that closes the text.
void AppendEscaped(std::string& out, std::string_view text, char quote) {
  static constexpr char hex[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the pending run of bytes that need no escape
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Bytes from 0x80 up pass unescaped, so UTF-8 sequences stay whole; the unsigned cast keeps
    // them from comparing as negative. The other quote mark passes too: an apostrophe stays bare
    // inside a double-quoted text.
    if (c >= 0x20 && c != static_cast<unsigned char>(quote) && c != '\\') continue;
    // The run ends before the byte to escape and restarts after it, so that byte appears only in
    // its escaped form. The append after the loop writes the tail.
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // quote is a run-time value and so cannot be a case label.
        if (c == static_cast<unsigned char>(quote)) {
          out += '\\';
          out += quote;
        } else {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        }
    }
  }
  out.append(text.data() + run, text.size() - run);
}

void AppendInteger(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace

JsonError::JsonError(const std::string& message, std::size_t offset_)
    : CodecError(WithOffset(message, offset_)), offset(offset_) {}

// ---------------------------------------------------------------------------------------
// JsonValue

JsonValue::JsonValue(bool value) noexcept : kind_(Kind::Bool) { bool_ = value; }
JsonValue::JsonValue(double value) noexcept : kind_(Kind::Float) { float_ = value; }
JsonValue::JsonValue(std::string value) noexcept : kind_(Kind::String), string_(std::move(value)) {}
JsonValue::JsonValue(std::string_view value) : kind_(Kind::String), string_(value) {}
// Without this overload a string literal would pick the bool constructor, because pointer to bool
// is a built-in conversion and beats the one to std::string. The pointer must not be null.
JsonValue::JsonValue(const char* value) : kind_(Kind::String), string_(value) {}

JsonValue JsonValue::MakeArray() {
  JsonValue v;
  v.kind_ = Kind::Array;
  return v;
}

JsonValue JsonValue::MakeObject() {
  JsonValue v;
  v.kind_ = Kind::Object;
  return v;
}

void JsonValue::WrongKind(const char* wanted) const {
  // Indexed by the numeric value of kind_, so the order must follow the Kind enum, and a new kind
  // needs its entry here.
  static constexpr const char* names[] = {"null", "a boolean", "an integer", "a float",
                                          "a text", "an array", "an object"};
  throw JsonError(std::string("JSON: expected ") + wanted + ", found " +
                      names[static_cast<int>(kind_)],
                  JsonError::npos);
}

// Accepts the words as text in any letter case besides real booleans, which lets it read the
// quoted 'True' and 'False' that RecordWriter produces.
bool JsonValue::AsBool() const {
  if (kind_ == Kind::Bool) return bool_;
  if (kind_ == Kind::String) {
    if (EqualsIgnoreCase(string_, "true")) return true;
    if (EqualsIgnoreCase(string_, "false")) return false;
    throw JsonError("JSON: the text '" + string_.substr(0, 40) + "' is not a boolean",
                    JsonError::npos);
  }
  WrongKind("a boolean");
}

// A float qualifies when it has no fraction and fits: 1e3 is parsed as a float yet gives 1000,
// while 1.5 throws. NaN fails because it does not equal itself. The range test has to precede the
// cast, which is undefined for values that do not fit.
std::int64_t JsonValue::AsInt64() const {
  if (kind_ == Kind::Integer) return int_;
  if (kind_ == Kind::Float) {
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (std::trunc(float_) == float_ && float_ >= -9223372036854775808.0 &&
        float_ < 9223372036854775808.0) {
      return static_cast<std::int64_t>(float_);
    }
    throw JsonError("JSON: the number is not a 64-bit integer", JsonError::npos);
  }
  WrongKind("an integer");
}

int JsonValue::AsInt() const {
  const std::int64_t v = AsInt64();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
    throw JsonError("JSON: the integer " + std::to_string(v) + " is out of range",
                    JsonError::npos);
  }
  return static_cast<int>(v);
}

double JsonValue::AsDouble() const {
  if (kind_ == Kind::Float) return float_;
  // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
  if (kind_ == Kind::Integer) return static_cast<double>(int_);
  WrongKind("a number");
}

const std::string& JsonValue::AsString() const {
  if (kind_ != Kind::String) WrongKind("a text");
  return string_;
}

// Kinds other than array and object count as 0, so a loop up to Size() does nothing on them
// instead of throwing.
std::size_t JsonValue::Size() const {
  return (kind_ == Kind::Array || kind_ == Kind::Object) ? items_.size() : 0;
}

// On an object this gives the property values in the order they were added, so At(i) belongs to
// KeyAt(i).
const JsonValue& JsonValue::At(std::size_t i) const {
  if (kind_ != Kind::Array && kind_ != Kind::Object) WrongKind("an array or an object");
  if (i >= items_.size()) {
    throw JsonError("JSON: position " + std::to_string(i) + " is past the last of " +
                        std::to_string(items_.size()),
                    JsonError::npos);
  }
  return items_[i];
}

const std::string& JsonValue::KeyAt(std::size_t i) const {
  if (kind_ != Kind::Object) WrongKind("an object");
  if (i >= keys_.size()) {
    throw JsonError("JSON: property " + std::to_string(i) + " is past the last of " +
                        std::to_string(keys_.size()),
                    JsonError::npos);
  }
  return keys_[i];
}

// Searches linearly and returns null both for a missing key and for a value that is not an object,
// so callers need no kind check first. Of duplicate names the first is found. The pointer leads
// into this value and is not the caller's to free.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind_ != Kind::Object) return nullptr;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == key) return &items_[i];
  }
  return nullptr;
}

JsonValue& JsonValue::Append(JsonValue value) {
  if (kind_ != Kind::Array) WrongKind("an array");
  items_.push_back(std::move(value));
  return items_.back();
}

// keys_ and items_ must grow in step, since At, KeyAt and Find pair them by position. A repeated
// key is stored again, not replaced.
JsonValue& JsonValue::Add(std::string key, JsonValue value) {
  if (kind_ != Kind::Object) WrongKind("an object");
  keys_.push_back(std::move(key));
  items_.push_back(std::move(value));
  return items_.back();
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  // Kinds are compared before contents, so the integer 1 and the float 1.0 differ. Objects compare
  // in stored order: the same properties added in another order make an unequal object.
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonValue::Kind::Null: return true;
    case JsonValue::Kind::Bool: return a.bool_ == b.bool_;
    case JsonValue::Kind::Integer: return a.int_ == b.int_;
    case JsonValue::Kind::Float: return a.float_ == b.float_;
    case JsonValue::Kind::String: return a.string_ == b.string_;
    case JsonValue::Kind::Array:
    case JsonValue::Kind::Object: return a.keys_ == b.keys_ && a.items_ == b.items_;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Reader

class JsonParser {
 public:
  // Holds a view and a reference, not copies, so the text and the limits must outlive the parser.
  // ParseJson creates and uses it within one expression.
  JsonParser(std::string_view text, const JsonLimits& limits) : text_(text), limits_(limits) {}

  JsonValue ParseDocument() {
    if (text_.size() > limits_.maxBytes) {
      Fail("text larger than " + std::to_string(limits_.maxBytes) + " bytes", limits_.maxBytes);
    }
    // A UTF-8 byte-order mark is stepped over, but error offsets still count its three bytes
    // because pos_ indexes the whole text.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    SkipSpace();
    JsonValue v;
    ParseValue(v, 0);
    SkipSpace();
    // Without this test the text "1 2" would be accepted as 1.
    if (pos_ != text_.size()) Fail("unexpected text after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { Fail(what, pos_); }
  [[noreturn]] static void Fail(const std::string& what, std::size_t at) {
    throw JsonError("JSON: " + what, at);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  void Expect(char c, const char* what) {
    SkipSpace();
    if (AtEnd()) Fail(std::string("unexpected end of text, expected ") + what);
    if (text_[pos_] != c) Fail(std::string("expected ") + what);
    ++pos_;
  }

  // Values are parsed in place into their slot of the parent, which saves moving every
  // value of a large text once or twice.
  void ParseValue(JsonValue& out, std::size_t depth) {
    // The caller has already skipped spaces, as the switch looks at the very character at pos_.
    // out must be a fresh value: "null" leaves it untouched, and texts, arrays and objects append
    // to what it holds.
    if (AtEnd()) Fail("unexpected end of text, expected a value");
    switch (text_[pos_]) {
      case '{': ParseObject(out, depth + 1); return;
      case '[': ParseArray(out, depth + 1); return;
      case '"':
      case '\'':
        out.kind_ = JsonValue::Kind::String;
        ParseString(out.string_);
        return;
      case 't': ParseLiteral("true"); out = JsonValue(true); return;
      case 'f': ParseLiteral("false"); out = JsonValue(false); return;
      case 'n': ParseLiteral("null"); return;
      default: ParseNumber(out); return;
    }
  }

  void ParseLiteral(std::string_view word) {
    // Looks no further than the word itself: "truex" gets past here and is refused by the caller's
    // check for a separator or the end of the text.
    if (text_.substr(pos_, word.size()) != word) Fail("unknown word");
    pos_ += word.size();
  }

  // Bounds the recursion through ParseValue and with it the stack used. The outermost container
  // has depth 1, so a maxDepth of 2 admits [[1]] and refuses [[[1]]].
  void CheckDepth(std::size_t depth) const {
    if (depth > limits_.maxDepth) {
      Fail("nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
    }
  }

  void ParseArray(JsonValue& v, std::size_t depth) {
    CheckDepth(depth);
    v.kind_ = JsonValue::Kind::Array;
    ++pos_;  // '['
    SkipSpace();
    // The empty array is settled before the loop because the loop demands a value on each turn;
    // that is also why [1,] fails at the bracket.
    if (!AtEnd() && text_[pos_] == ']') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipSpace();
      // The slot's reference stays valid during the call: parsing the child adds to the child's
      // own items_, and v gets its next slot only afterwards.
      ParseValue(v.items_.emplace_back(), depth);
      SkipSpace();
      if (AtEnd()) Fail("unexpected end of text, expected ',' or ']'");
      const char c = text_[pos_++];
      if (c == ']') return;
      if (c != ',') Fail("expected ',' or ']'", pos_ - 1);
    }
  }

  void ParseObject(JsonValue& v, std::size_t depth) {
    CheckDepth(depth);
    v.kind_ = JsonValue::Kind::Object;
    ++pos_;  // '{'
    SkipSpace();
    if (!AtEnd() && text_[pos_] == '}') {
      ++pos_;
      return;
    }
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail("unexpected end of text, expected a property name");
      if (text_[pos_] != '"' && text_[pos_] != '\'') Fail("expected a quoted property name");
      // The key's slot is added before the value's. A failure between the two leaves the lists
      // uneven, but the throw discards the whole tree.
      ParseString(v.keys_.emplace_back());
      Expect(':', "':'");
      SkipSpace();
      ParseValue(v.items_.emplace_back(), depth);
      SkipSpace();
      if (AtEnd()) Fail("unexpected end of text, expected ',' or '}'");
      const char c = text_[pos_++];
      if (c == '}') return;
      if (c != ',') Fail("expected ',' or '}'", pos_ - 1);
    }
  }

  // Reads four hex digits without moving pos_, so ParseString can look at a second escape before
  // it steps over it.
  unsigned ParseHex4(std::size_t at) const {
    if (at + 4 > text_.size()) Fail("unexpected end of text in a \\u escape", at);
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
      const char c = text_[i];
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else Fail("bad \\u escape", i);
      value = value * 16 + d;
    }
    return value;
  }

  // Raw bytes other than the closing quote and the backslash are taken as they are:
  // older writers escaped nothing but the quote and the backslash.
  void ParseString(std::string& out) {
    // The text ends at the same mark that opened it, so "it's" needs no escape.
    const char quote = text_[pos_];
    const std::size_t start = pos_;
    ++pos_;
    for (;;) {
      std::size_t run = pos_;
      while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\\') ++pos_;
      out.append(text_.data() + run, pos_ - run);
      if (AtEnd()) Fail("unexpected end of text in the text begun", start);
      if (text_[pos_] == quote) {
        ++pos_;
        return;
      }
      // Kept so that a bad escape or a broken surrogate pair is reported at its backslash.
      const std::size_t esc = pos_;
      ++pos_;  // backslash
      if (AtEnd()) Fail("unexpected end of text in an escape", esc);
      const char c = text_[pos_++];
      switch (c) {
        case '\'': out += '\''; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = ParseHex4(pos_);
          pos_ += 4;
          if (cp >= 0xDC00 && cp <= 0xDFFF) Fail("lone low surrogate in a \\u escape", esc);
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (text_.substr(pos_, 2) != "\\u") Fail("high surrogate without its low half", esc);
            const std::uint32_t low = ParseHex4(pos_ + 2);
            if (low < 0xDC00 || low > 0xDFFF) Fail("high surrogate without its low half", esc);
            pos_ += 6;
            // Each half gives ten bits. For D83D DE00 that is 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600, which AppendUtf8 writes as four bytes.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default: Fail("bad escape", esc);
      }
    }
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Checks the JSON grammar by hand before converting, because from_chars would also take forms
  // that JSON forbids, such as 007 or .5. p runs ahead while pos_ waits at the start, and only the
  // checked stretch is converted.
  void ParseNumber(JsonValue& out) {
    const std::size_t start = pos_;
    std::size_t p = pos_;
    const std::size_t n = text_.size();
    if (p < n && text_[p] == '-') ++p;
    if (p >= n || !IsDigit(text_[p])) Fail("bad number", start);
    if (text_[p] == '0') {
      ++p;
      if (p < n && IsDigit(text_[p])) Fail("bad number (leading zero)", start);
    } else {
      while (p < n && IsDigit(text_[p])) ++p;
    }
    // A fraction or an exponent makes the value a float whatever its size: 10 becomes an Integer,
    // 10.0 and 1e1 become Floats.
    bool integral = true;
    if (p < n && text_[p] == '.') {
      integral = false;
      ++p;
      if (p >= n || !IsDigit(text_[p])) Fail("bad number (no digit after '.')", start);
      while (p < n && IsDigit(text_[p])) ++p;
    }
    if (p < n && (text_[p] == 'e' || text_[p] == 'E')) {
      integral = false;
      ++p;
      if (p < n && (text_[p] == '+' || text_[p] == '-')) ++p;
      if (p >= n || !IsDigit(text_[p])) Fail("bad number (no digit in the exponent)", start);
      while (p < n && IsDigit(text_[p])) ++p;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + p;
    pos_ = p;
    if (integral) {
      std::int64_t i = 0;
      auto res = std::from_chars(first, last, i);
      if (res.ec == std::errc() && res.ptr == last) {
        out = JsonValue(i);
        return;
      }
      // Beyond 64 bits: kept as a float, as standard JSON readers do.
    }
    double d = 0;
    auto res = std::from_chars(first, last, d);
    // A number such as 1e999 ends here, so no infinity enters the tree.
    if (res.ec != std::errc() || res.ptr != last) Fail("number out of range", start);
    out = JsonValue(d);
  }

  std::string_view text_;
  const JsonLimits& limits_;
  std::size_t pos_ = 0;
};

JsonValue ParseJson(std::string_view text, const JsonLimits& limits) {
  return JsonParser(text, limits).ParseDocument();
}

// ---------------------------------------------------------------------------------------
// Standard writer

namespace {

void AppendFloat(std::string& out, double d) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(d)) throw JsonError("JSON: a float that is not finite", JsonError::npos);
  char buf[32];
  // Without a precision, to_chars gives the shortest digits that read back as the same double. 3.0
  // comes out as "3" and needs the ".0" added below; 1e+30 already has its "e".
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  const std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  out += s;
  // Keep the float a float when read back.
  if (s.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

// Calls itself once per nesting level and sets no depth limit of its own, so the stack used grows
// with the depth of the tree.
void WriteStandard(std::string& out, const JsonValue& v) {
  switch (v.kind()) {
    case JsonValue::Kind::Null: out += "null"; break;
    case JsonValue::Kind::Bool: out += v.AsBool() ? "true" : "false"; break;
    case JsonValue::Kind::Integer: AppendInteger(out, v.AsInt64()); break;
    case JsonValue::Kind::Float: AppendFloat(out, v.AsDouble()); break;
    case JsonValue::Kind::String:
      out += '"';
      AppendEscaped(out, v.AsString(), '"');
      out += '"';
      break;
    case JsonValue::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < v.Size(); ++i) {
        if (i) out += ',';
        WriteStandard(out, v.At(i));
      }
      out += ']';
      break;
    case JsonValue::Kind::Object:
      out += '{';
      for (std::size_t i = 0; i < v.Size(); ++i) {
        if (i) out += ',';
        out += '"';
        AppendEscaped(out, v.KeyAt(i), '"');
        out += "\":";
        WriteStandard(out, v.At(i));
      }
      out += '}';
      break;
  }
}

}  // namespace

std::string WriteJson(const JsonValue& value) {
  std::string out;
  WriteStandard(out, value);
  return out;
}

// ---------------------------------------------------------------------------------------
// Record writer

std::string EscapeRecordText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The surrounding apostrophes are left to the caller; Quoted writes the same bytes with them.
  AppendEscaped(out, text, '\'');
  return out;
}

// Starts a property and must be followed at once by its value. The comma flag is set here for the
// next property, so the value itself must not add a comma.
void RecordWriter::Key(std::string_view key) {
  if (open_.empty() || open_.back() != '{') throw CodecError("record writer: a field outside an object");
  if (needComma_) out_ += ',';
  Quoted(key);
  out_ += ':';
  needComma_ = true;
}

// The counterpart of Key for values without a name. At the top level it admits one value, judged
// by whether out_ is still empty; inside an object it throws, because a value there needs a key.
void RecordWriter::Element() {
  if (open_.empty()) {
    if (!out_.empty()) throw CodecError("record writer: a second value at the top");
  } else if (open_.back() != '[') {
    throw CodecError("record writer: a value without a key inside an object");
  }
  if (needComma_) out_ += ',';
  needComma_ = true;
}

// Adds neither a comma nor a check of the context, so Key or Element has to run first. The same
// holds for Quoted.
void RecordWriter::Integer(std::int64_t value) { AppendInteger(out_, value); }

void RecordWriter::Quoted(std::string_view text) {
  out_ += '\'';
  AppendEscaped(out_, text, '\'');
  out_ += '\'';
}

void RecordWriter::BeginObject() {
  Element();
  out_ += '{';
  open_.push_back('{');
  // Element has just set the flag for the next sibling; left so, the first entry inside would
  // begin with a comma.
  needComma_ = false;
}

void RecordWriter::BeginObject(std::string_view key) {
  Key(key);
  out_ += '{';
  open_.push_back('{');
  needComma_ = false;
}

void RecordWriter::EndObject() {
  // open_ keeps the opening marks with the innermost last, so ending an object while an array
  // inside it is open throws.
  if (open_.empty() || open_.back() != '{') throw CodecError("record writer: no object to end");
  open_.pop_back();
  out_ += '}';
  // An empty container leaves the flag false, so it is set again for the parent's next entry.
  needComma_ = true;
}

void RecordWriter::BeginArray() {
  Element();
  out_ += '[';
  open_.push_back('[');
  needComma_ = false;
}

void RecordWriter::BeginArray(std::string_view key) {
  Key(key);
  out_ += '[';
  open_.push_back('[');
  needComma_ = false;
}

void RecordWriter::EndArray() {
  if (open_.empty() || open_.back() != '[') throw CodecError("record writer: no array to end");
  open_.pop_back();
  out_ += ']';
  needComma_ = true;
}

void RecordWriter::Field(std::string_view key, std::string_view text) {
  Key(key);
  Quoted(text);
}

void RecordWriter::Field(std::string_view key, bool value) {
  Key(key);
  out_ += value ? "'True'" : "'False'";
}

// json is copied as it stands, neither checked nor escaped, so the caller must pass exactly one
// complete value.
void RecordWriter::RawField(std::string_view key, std::string_view json) {
  Key(key);
  out_ += json;
}

void RecordWriter::Value(std::string_view text) {
  Element();
  Quoted(text);
}

void RecordWriter::Value(bool value) {
  Element();
  out_ += value ? "'True'" : "'False'";
}

void RecordWriter::RawValue(std::string_view json) {
  Element();
  out_ += json;
}

std::string RecordWriter::Take() {
  if (!open_.empty()) throw CodecError("record writer: a container is still open");
  std::string s = std::move(out_);
  // A moved-from string has unspecified content, and Element takes a non-empty out_ for a value
  // already written. Clearing it and the comma flag readies the writer for another document.
  out_.clear();
  needComma_ = false;
  return s;
}

}  // namespace Kelvarin::Codec
