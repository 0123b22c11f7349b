/*
 * Passes each log line to a list of sinks, stored with the ids that AddSink hands out. Adding,
 * removing, clearing and writing share one mutex, so the list can't change while Write walks it.
 * The mutex isn't recursive, so a sink must not call back into its own Log.
 */
#include "engine/Log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace Kelvarin::Engine {

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

Log::Log() { AddSink(StderrSink()); }

int Log::AddSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sinks_.emplace_back(nextId_, std::move(sink));
  // Ids aren't reused, so RemoveSink with an id already removed matches nothing.
  return nextId_++;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [id](const auto& s) { return s.first == id; });
}

void Log::ClearSinks() {
  std::lock_guard lock(mutex_);
  sinks_.clear();
}

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  for (auto& [id, sink] : sinks_) {
    try {
      sink(level, message);
    } catch (...) {
      // A failing sink must not stop the others nor the caller.
    }
  }
}

Log::Sink Log::StderrSink() {
  return [](LogLevel level, std::string_view message) {
    std::cerr << '[' << LogLevelName(level) << "] " << message << '\n';
  };
}

Log::Sink Log::FileSink(std::string path) {
  return [path = std::move(path)](LogLevel level, std::string_view message) {
    // Opened afresh for each line in append mode, so earlier lines stay and no handle is held
    // between writes.
    std::ofstream out(path, std::ios::app);
    if (!out) return;
    out << '[' << LogLevelName(level) << "] " << message << '\n';
  };
}

}  // namespace Kelvarin::Engine
