#pragma once
// Tests that play more than one device over loopback run this test binary again, one
// process per device, each picking its part from the environment; these start, wait for
// and read back those processes.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Kelvarin::Testing {

// The variable's value, empty when it is not set.
inline std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

inline std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A port nothing listens on now, of the given kind (SOCK_STREAM, SOCK_DGRAM).
inline int FreePort(int type) {
  const int fd = ::socket(AF_INET, type, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t len = sizeof sa;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
    port = ntohs(sa.sin_port);
  ::close(fd);
  return port;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// This test binary again, running only the tests `filter` names, with `env` added to
// its environment and its output (both streams) written to `log`.
inline pid_t SpawnSelf(const std::string& filter, const Environment& env, const std::filesystem::path& log) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    if (FILE* f = freopen(log.c_str(), "w", stdout)) (void)f;
    if (FILE* f = freopen(log.c_str(), "a", stderr)) (void)f;
    execl(self.c_str(), self.c_str(), ("--gtest_filter=" + filter).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The process's exit status once it ends, 128 when a signal ended it; a process still
// running after `limit` is killed, and then -1.
inline int Reap(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace Kelvarin::Testing
