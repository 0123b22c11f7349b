/*
 * Fills in the static state that the rest of the game reads directly: data paths, the account
 * host's address and the log file. SetPersistentDataFolder derives the paths as plain text,
 * CheckFolders then creates the two directories, and WriteLog appends to the file beside them.
 * GetServerIP asks the installed resolver, or SystemResolve when none is set, and turns exceptions
 * into developer log lines.
 */
#include "model/services/Global.h"

#include <netdb.h>
#include <sys/socket.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <stdexcept>

#include "codec/Text.h"
#include "engine/Paths.h"
#include "engine/Version.h"
#include "model/services/DevLog.h"

namespace Kelvarin::Game {

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialisation; it
// starts empty, which means the system resolver.
Global::Resolver& CurrentResolver() {
  static Global::Resolver resolver;
  return resolver;
}

std::mutex& LogFileMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

const std::vector<Color> Global::playerColors = {
    {0, 1, 0, 1},         {0, 1, 1, 1},     {1, 0, 1, 1},
    {1, 0.92156863f, 0.015686275f, 1},      {0, 0, 1, 1},
    {0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1},    {1, 0.5f, 0, 1},
    {0, 0.5f, 0, 1},      {1, 0.62f, 1, 1}, {0, 0.5f, 0.5f, 1},
    {1, 0.5f, 0.5f, 1},   {0.5f, 0.25f, 0, 1}, {0.77f, 0.77f, 0.77f, 1},
};

std::string Global::DefaultPersistentDataPath() {
  return Engine::ResolveFolders(Engine::SystemEnvironment()).data.string();
}

// Touches no disk: CheckFolders must run afterwards to create the directories. For "/data" the log
// becomes "/data/log.txt".
void Global::SetPersistentDataFolder(std::string folder) {
  persistentDataPath = std::move(folder);
  tempFolder = persistentDataPath + "/TempData";
  savedGameFolder = persistentDataPath + "/SavedGame";
  errorLogFile = persistentDataPath + "/log.txt";
}

void Global::InitHttps() {}

std::vector<std::string> Global::SystemResolve(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (rc != 0) throw std::runtime_error(::gai_strerror(rc));
  std::vector<std::string> out;
  for (addrinfo* it = found; it; it = it->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    const void* where = nullptr;
    if (it->ai_family == AF_INET)
      where = &reinterpret_cast<const sockaddr_in*>(it->ai_addr)->sin_addr;
    else if (it->ai_family == AF_INET6)
      where = &reinterpret_cast<const sockaddr_in6*>(it->ai_addr)->sin6_addr;
    if (where && ::inet_ntop(it->ai_family, where, text, sizeof text)) out.emplace_back(text);
  }
  ::freeaddrinfo(found);
  return out;
}

void Global::SetResolver(Resolver resolver) { CurrentResolver() = std::move(resolver); }

void Global::GetServerIP() {
  try {
    const Resolver& custom = CurrentResolver();
    // An empty std::function tests false, so SetResolver(nullptr) leads back to SystemResolve.
    std::vector<std::string> addresses = custom ? custom(apiHost) : SystemResolve(apiHost);
    if (!addresses.empty()) {
      apiIP = addresses.front();
      DevLog("API: " + apiIP);
    }
  } catch (const std::exception& e) {
    DevLog(std::string("GetServerIP Error: ") + e.what(), Engine::LogLevel::Error);
  } catch (...) {
    DevLog("GetServerIP Error: unknown failure", Engine::LogLevel::Error);
  }
}

void Global::CheckFolders() {
  namespace fs = std::filesystem;
  if (!fs::exists(tempFolder)) fs::create_directories(tempFolder);
  if (!fs::exists(savedGameFolder)) fs::create_directories(savedGameFolder);
}

void Global::WriteLog(std::string_view message) {
  try {
    // The text is completed before the lock is taken, so other threads wait only for the file
    // work.
    std::string entry = std::string(Engine::kVersion) + " - " +
                        Codec::FormatUtcTime(std::chrono::system_clock::now()) + "\n";
    entry.append(message);
    entry += '\n';
    std::lock_guard lock(LogFileMutex());
    // Append mode creates a missing file but not a missing folder; in that case the entry is
    // dropped.
    std::FILE* f = std::fopen(errorLogFile.c_str(), "a");
    if (!f) return;
    std::fwrite(entry.data(), 1, entry.size(), f);
    std::fclose(f);
  } catch (...) {
    // The log is a diagnostic aid; losing an entry must never disturb the game.
  }
}

}  // namespace Kelvarin::Game
