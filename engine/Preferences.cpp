/*
 * Keeps typed values in a sorted map and moves them to and from a line-based text file.
 * Construction and Reload both go through Load, which splits a line at its tabs, unescapes key and
 * value and parses the value by its type letter. Save goes the other way: Serialize builds the
 * full text and WriteFileAtomic puts it on disk. Setters touch only memory and raise dirty_, which
 * a successful Save or a Reload clears.
 */
#include "engine/Preferences.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"

namespace Kelvarin::Engine {

namespace {

constexpr std::string_view kHeader = "vdn-preferences 1";

// Leaves no raw tab or line break in the result, so Load can cut the file into lines and fields
// before it unescapes anything. A tab inside a key becomes two characters, a backslash and a t.
std::string Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    // A backslash with nothing after it fails the whole string. out then holds the part decoded so
    // far, which Load throws away.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// Empty fields are kept, so an entry with an empty string value still gives three parts. The views
// point into the text behind line and must not outlive it.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return parts;
    start = tab + 1;
  }
}

}  // namespace

Preferences::Preferences(std::filesystem::path file, bool privateFile, Log* log)
    : file_(std::move(file)), private_(privateFile), log_(log) {
  Load();
}

bool Preferences::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Types are not converted: after SetFloat("x", 2), GetInt("x", 7) gives 7.
int Preferences::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : fallback;
}

std::string Preferences::GetString(std::string_view key, std::string fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : fallback;
}

void Preferences::SetInt(std::string_view key, int value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

void Preferences::SetFloat(std::string_view key, float value) {
  values_.insert_or_assign(std::string(key), Value(value));
  dirty_ = true;
}

void Preferences::SetString(std::string_view key, std::string value) {
  values_.insert_or_assign(std::string(key), Value(std::move(value)));
  dirty_ = true;
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // Nothing changed, so dirty_ is left as it was.
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Preferences::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

std::string Preferences::Serialize() const {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, value] : values_) {
    // Room enough for the longest int (11 characters) and the shortest form of a float, so
    // to_chars cannot run out of space.
    char buf[64];
    if (const int* i = std::get_if<int>(&value)) {
      auto r = std::to_chars(buf, buf + sizeof buf, *i);
      out += "i\t" + Escape(key) + "\t" + std::string(buf, r.ptr) + "\n";
    } else if (const float* f = std::get_if<float>(&value)) {
      auto r = std::to_chars(buf, buf + sizeof buf, *f);  // shortest text that reads back
      out += "f\t" + Escape(key) + "\t" + std::string(buf, r.ptr) + "\n";
    } else {
      out += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value)) + "\n";
    }
  }
  return out;
}

// After a failed write dirty_ stays set, so the changes still count as unsaved and a later call
// can try again.
bool Preferences::Save() {
  if (WriteFileAtomic(file_, Serialize(), private_)) {
    dirty_ = false;
    return true;
  }
  if (log_) log_->Error("could not save preferences to " + file_.string());
  return false;
}

void Preferences::Reload() {
  // Load only adds and overwrites, so old entries must go first. If the file cannot be read, the
  // store stays empty.
  values_.clear();
  dirty_ = false;
  Load();
}

void Preferences::Load() {
  auto text = ReadFile(file_);
  if (!text) return;
  std::string_view rest(*text);
  int lineNo = 0;
  int bad = 0;
  while (!rest.empty()) {
    std::size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    // Carriage returns inside keys and values are escaped, so a raw one here belongs to a CRLF
    // line ending.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the first line can be the header; any other first line is read as an ordinary entry.
    if (++lineNo == 1 && line == kHeader) continue;
    if (line.empty()) continue;
    auto parts = SplitTabs(line);
    std::string key, value;
    if (parts.size() != 3 || parts[0].size() != 1 || !Unescape(parts[1], key) ||
        !Unescape(parts[2], value)) {
      ++bad;
      continue;
    }
    const char* b = value.data();
    const char* e = b + value.size();
    switch (parts[0][0]) {
      case 'i': {
        int v = 0;
        auto r = std::from_chars(b, e, v);
        // The number must fill the whole field: "12x" parses as 12 but stops at the x and counts
        // as bad. The break leaves only the switch, so loading goes on with the next line.
        if (r.ec != std::errc() || r.ptr != e) { ++bad; break; }
        // When a key occurs twice the later line wins, even with another type.
        values_.insert_or_assign(key, Value(v));
        break;
      }
      case 'f': {
        float v = 0;
        auto r = std::from_chars(b, e, v);
        // "nan" and "inf" parse, but no volume or period can be one.
        if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) { ++bad; break; }
        values_.insert_or_assign(key, Value(v));
        break;
      }
      case 's':
        values_.insert_or_assign(key, Value(std::move(value)));
        break;
      default:
        ++bad;
    }
  }
  if (bad > 0 && log_)
    log_->Warning("preferences " + file_.string() + ": skipped " + std::to_string(bad) +
                  " unreadable line(s)");
}

}  // namespace Kelvarin::Engine
