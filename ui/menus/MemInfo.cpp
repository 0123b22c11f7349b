/*
 * Parses the kernel's memory summary into the shared figures, formats six of them for display, and
 * separately asks the system for the size of physical memory. Lines prints whatever the last
 * successful GetMemInfo stored, so that call comes first; SystemMemorySize needs no earlier read.
 */
#include "ui/menus/MemInfo.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <string_view>
#include <utility>

namespace Kelvarin::UI {

namespace {

constexpr std::size_t kMaxLines = 256, kMaxLine = 4096;

// The first run of decimal digits, held at INT_MAX; nothing when the line has none.
bool FirstNumber(std::string_view line, int& out) {
  const auto start = std::find_if(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (start == line.end()) return false;
  long long v = 0;
  // Holding the value at every digit keeps a long run from overflowing: "2147483650" reaches
  // 214748365 after nine digits, and the tenth would make 2147483650, which is held at 2147483647.
  for (auto it = start; it != line.end() && *it >= '0' && *it <= '9'; ++it) v = std::min<long long>(v * 10 + (*it - '0'), INT_MAX);
  out = static_cast<int>(v);
  return true;
}

}  // namespace

bool MemInfo::GetMemInfo(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return false;
  std::ifstream in(file);
  if (!in) return false;
  const std::pair<std::string_view, int meminf::*> fields[] = {
      {"memtotal", &meminf::memtotal}, {"memfree", &meminf::memfree},       {"memavailable", &meminf::memavailable},
      {"active", &meminf::active},     {"inactive", &meminf::inactive},     {"cached", &meminf::cached},
      {"swapcached", &meminf::swapcached}, {"swaptotal", &meminf::swaptotal}, {"swapfree", &meminf::swapfree}};
  // Starts from the present figures, so a field whose line is absent keeps its earlier value.
  meminf read = minf;
  std::string line;
  for (std::size_t n = 0; n < kMaxLines && std::getline(in, line); ++n) {
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    std::string key;
    // "MemTotal:  16318480 kB" gives the key "memtotal", and FirstNumber then takes 16318480 from
    // the same line.
    for (char c : line) {
      if (c == ':') break;
      if (!std::isspace(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (line.find(':') == std::string::npos) continue;
    for (const auto& [name, field] : fields)
      if (key == name) FirstNumber(line, read.*field);
  }
  minf = read;
  return true;
}

std::vector<std::string> MemInfo::Lines() {
  auto line = [](const char* label, int kb) { return std::string(label) + std::to_string(kb) + " KB"; };
  return {line("Total Memory: ", minf.memtotal),   line("Free Memory: ", minf.memfree),
          line("Available Memory: ", minf.memavailable), line("Active Memory: ", minf.active),
          line("Inactive Memory: ", minf.inactive), line("Cached Memory: ", minf.cached)};
}

int MemInfo::SystemMemorySize() {
  // sysconf answers -1 when it cannot tell, which becomes 0 here.
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  // Widened before multiplying, since the byte count can exceed a 32-bit long: 4194304 pages of
  // 4096 bytes are 17179869184 bytes, or 16384 MB.
  const long long mb = static_cast<long long>(pages) * size / (1024 * 1024);
  return static_cast<int>(std::min<long long>(mb, INT_MAX));
}

}  // namespace Kelvarin::UI
