#pragma once

// A key/value store of int, float and string values, kept in one text file.
//
// Values live in memory; Save() writes the whole store at once, atomically. Reading a
// key as another type than it was stored with gives the fallback, as does a missing
// key. Loading skips lines it cannot read rather than losing the whole store.
//
// SecretStore is the same store for secrets (login tokens): its file and any folder it
// creates are readable by the user only (0600 / 0700), from the moment they exist.
//
// File format, UTF-8, one entry per line after a header line:
//   vdn-preferences 1
//   <i|f|s> TAB <key> TAB <value>
// with backslash, tab, newline and carriage return escaped as \\ \t \n \r.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Kelvarin::Engine {

class Log;

class Preferences {
 public:
  // Loads `file` if it exists. `log` (optional) hears about unreadable lines and
  // failed saves.
  explicit Preferences(std::filesystem::path file, Log* log = nullptr)
      : Preferences(std::move(file), false, log) {}
  virtual ~Preferences() = default;

  bool HasKey(std::string_view key) const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0) const;
  std::string GetString(std::string_view key, std::string fallback = {}) const;

  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes the store now. False if the file could not be written (the old one stays).
  bool Save();
  bool Dirty() const { return dirty_; }
  // Drops unsaved changes and reads the file again.
  void Reload();
  const std::filesystem::path& File() const { return file_; }

 protected:
  Preferences(std::filesystem::path file, bool privateFile, Log* log);

 private:
  using Value = std::variant<int, float, std::string>;
  void Load();
  std::string Serialize() const;

  std::filesystem::path file_;
  bool private_;
  Log* log_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

class SecretStore : public Preferences {
 public:
  explicit SecretStore(std::filesystem::path file, Log* log = nullptr)
      : Preferences(std::move(file), true, log) {}
};

}  // namespace Kelvarin::Engine
