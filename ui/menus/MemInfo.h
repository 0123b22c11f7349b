#pragma once
// The device's memory, as the kernel's summary "/proc/meminfo" gives it, for the main
// menu's start-up log and the world-size screen.
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvarin::UI {

// Figures in kilobytes; 0 until a read found their line.
struct MemInfoFigures {
  int memtotal = 0, memfree = 0, memavailable = 0, active = 0, inactive = 0, cached = 0, swapcached = 0,
      swaptotal = 0, swapfree = 0;
};

class MemInfo {
 public:
  using meminf = MemInfoFigures;
  static inline meminf minf;

  // Reads the summary: false (figures kept) when the file is missing or unreadable. A
  // line sets the field its name (lower-cased, without blanks, before the colon) names
  // to its first run of digits; "Active(anon)" names no field. A figure beyond an int
  // (no real machine has 2 TB in one line, a forged file may) is held at the int's
  // largest value; only the first 256 lines of at most 4 KB each are read.
  static bool GetMemInfo(const std::filesystem::path& file = "/proc/meminfo");
  // The platform runtime's collector has no counterpart in a native program.
  static void GC_Collect() {}

  // The six lines the menu logs: "Total Memory: 16318480 KB" ...
  static std::vector<std::string> Lines();
  // The device's memory in megabytes as the system reports it, 0 when it does not.
  static int SystemMemorySize();
};

}  // namespace Kelvarin::UI
