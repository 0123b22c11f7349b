#include "engine/LazyLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Kelvarin::Engine {

namespace {
// dlerror's text is per thread and read once; the library's state is shared.
std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

bool LazyLibrary::Open() {
  std::lock_guard lock(LibraryMutex());
  if (!tried_) {
    tried_ = true;
    // Local: the library's symbols do not take part in resolving anyone else's, just as
    // if it had not been opened; the forwarding functions reach them through Find.
    handle_ = ::dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) {
      const char* why = ::dlerror();
      error_ = why ? why : std::string(soname_) + " could not be opened";
    }
  }
  return handle_ != nullptr;
}

void* LazyLibrary::Find(const char* symbol) {
  if (!Open()) return nullptr;
  std::lock_guard lock(LibraryMutex());
  ::dlerror();
  void* address = ::dlsym(handle_, symbol);
  if (!address) {
    const char* why = ::dlerror();
    error_ = why ? why : std::string(soname_) + " has no " + symbol;
  }
  return address;
}

std::string LazyLibrary::Error() const {
  std::lock_guard lock(LibraryMutex());
  return error_;
}

}  // namespace Kelvarin::Engine
