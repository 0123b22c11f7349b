#pragma once

// Whole-file reads and writes. Every write that replaces a file goes through
// WriteFileAtomic: the text is written to a temporary file beside the target, flushed,
// then renamed over it, so a crash leaves either the old file or the new one.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Kelvarin::Engine {

// nullopt when the file cannot be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& path);

// Creates missing parent folders (mode 0700 when the file is private). A private file
// gets mode 0600 from its creation on; others 0644 less the umask. Returns false, and
// leaves any existing file untouched, on failure.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content,
                     bool privateFile = false);

// Creates the folder and its parents; true if it exists afterwards.
bool EnsureDirectory(const std::filesystem::path& path, bool privateFolder = false);

}  // namespace Kelvarin::Engine
