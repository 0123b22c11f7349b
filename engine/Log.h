#pragma once

// The log sink. Engine and game code report through a Log; where the lines go is up
// to the sinks attached (standard error by default, a file, a test's capture).
// Safe to call from any thread: sinks are called under the log's lock, one line at a time.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvarin::Engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view message)>;

  // A log with one sink writing "[level] message" lines to standard error.
  Log();
  // A log with no sink at all.
  struct Silent {};
  explicit Log(Silent) {}

  // Returns an id for RemoveSink.
  int AddSink(Sink sink);
  void RemoveSink(int id);
  void ClearSinks();

  void Write(LogLevel level, std::string_view message);
  void Info(std::string_view message) { Write(LogLevel::Info, message); }
  void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  void Error(std::string_view message) { Write(LogLevel::Error, message); }

  // A sink that appends each line to `path`; failures to write are ignored, since a
  // broken log must never take the game down.
  static Sink FileSink(std::string path);
  static Sink StderrSink();

 private:
  std::mutex mutex_;
  std::vector<std::pair<int, Sink>> sinks_;
  int nextId_ = 1;
};

}  // namespace Kelvarin::Engine
