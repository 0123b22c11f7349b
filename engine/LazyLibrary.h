#pragma once

// A system library opened the first time one of its functions is called instead of when
// the program starts. The window, the sound and the HTTP client each pull dozens of
// libraries in (display servers, codecs, TLS); a command that never draws, plays or goes
// online does not pay for loading and relocating them.
//
// The program links, in place of such a library, a file of forwarding functions of the
// same names (engine/backend/SdlLibraries.cpp, net/web/CurlLibrary.cpp): each finds its
// target here on its first call and returns the function's own failure value when the
// library cannot be opened, so the caller reports it as it would any failure of the call.
// The library stays open to the process's end.

#include <string>

namespace Kelvarin::Engine {

class LazyLibrary {
 public:
  // `soname` is the library's run-time name ("libSDL2-2.0.so.0"), the one its Debian
  // package installs.
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // The address of `symbol`, opening the library on the first call; null when the library
  // or the symbol is missing (the reason in Error()). Safe from any thread.
  void* Find(const char* symbol);
  // Opens the library now; false when it cannot be opened.
  bool Open();
  // Why the library or its last symbol could not be found; empty when nothing failed.
  std::string Error() const;
  const char* Soname() const { return soname_; }

 private:
  const char* soname_;
  void* handle_ = nullptr;
  bool tried_ = false;
  std::string error_;
};

// `Function` is a function pointer type (`decltype(&SDL_Init)`).
template <class Function>
Function FindFunction(LazyLibrary& library, const char* symbol) {
  return reinterpret_cast<Function>(library.Find(symbol));
}

}  // namespace Kelvarin::Engine
