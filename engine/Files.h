#pragma once

// Whole-file reads and writes. Every write that replaces a file goes through
// WriteFileAtomic: the text is written to a temporary file beside the target, flushed,
// then renamed over it, so a crash leaves either the old file or the new one.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvarin::Engine {

// No file the game reads whole (saved games, maps, rules, textures, fonts) comes near
// this; a device or a pipe given as a file name is read no further.
inline constexpr std::size_t kMaxReadBytes = 64u * 1024u * 1024u;

// nullopt when the file cannot be opened or read, or holds more than maxBytes (then
// *tooLarge is set, when given).
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes = kMaxReadBytes,
                                    bool* tooLarge = nullptr);

// Creates missing parent folders (mode 0700 when the file is private). A private file
// gets mode 0600 from its creation on; others 0644 less the umask. Returns false, and
// leaves any existing file untouched, on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content,
                     bool privateFile = false);

// Creates the folder and its parents; true if it exists afterwards.
bool EnsureDirectory(const std::filesystem::path& path, bool privateFolder = false);

}  // namespace Kelvarin::Engine
