/*
 * Reads whole files into strings under a size cap, and replaces files by way of a temporary one.
 * Filesystem errors come back as nullopt or false. WriteFileAtomic has EnsureDirectory prepare the
 * parent folder, then writes, flushes, closes and renames in that order, with one flag carrying a
 * failure past the remaining steps to the cleanup.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>

namespace Kelvarin::Engine {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path, std::size_t maxBytes, bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > maxBytes) {
      if (tooLarge) *tooLarge = true;
      return std::nullopt;
    }
    if (!ec) out.reserve(static_cast<std::size_t>(size));
  }
  // Read in blocks, one past the limit at most: a file may grow, and a device has no size.
  char block[64 * 1024];
  while (in) {
    in.read(block, sizeof block);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    // out never holds more than maxBytes, so this subtraction cannot wrap, while a sum might. With
    // maxBytes 100000, a first block of 65536 leaves 34464, and a second of 40000 is refused.
    if (got > maxBytes - out.size()) {
      if (tooLarge) *tooLarge = true;
      return std::nullopt;
    }
    out.append(block, got);
  }
  if (in.bad()) return std::nullopt;
  return out;
}

bool EnsureDirectory(const fs::path& path, bool privateFolder) {
  if (path.empty()) return true;
  std::error_code ec;
  // create_directories also returns false when it made nothing new, so the folder is looked for
  // once more before giving up.
  if (!fs::is_directory(path, ec) && !fs::create_directories(path, ec) && !fs::is_directory(path, ec))
    return false;
  // A private folder is made private also when it was already there, looser.
  if (privateFolder) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return false;
  }
  return fs::is_directory(path, ec);
}

bool WriteFileAtomic(const fs::path& path, std::string_view content, bool privateFile) {
  if (!EnsureDirectory(path.parent_path(), privateFile)) return false;
  // The process id and the counter give concurrent writers different temporary names, and O_EXCL
  // refuses a name that already exists.
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  privateFile ? 0600 : 0644);
  if (fd < 0) return false;
  bool ok = true;
  const char* p = content.data();
  std::size_t left = content.size();
  while (ok && left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
    } else {
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace Kelvarin::Engine
