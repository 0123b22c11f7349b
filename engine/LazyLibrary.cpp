#include "engine/LazyLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace Kelvarin::Engine {

namespace {

std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

// The loader's text of the last failure of this thread, or `otherwise`. The loader keeps
// the text it handed out until the next dlerror call, which frees it: a thread that
// stays alive would otherwise hold it as long as it lives.
std::string TakeLoaderError(std::string otherwise) {
  const char* why = ::dlerror();
  std::string text = why ? std::string(why) : std::move(otherwise);
  ::dlerror();
  return text;
}

}  // namespace

bool LazyLibrary::Open() {
  std::lock_guard lock(LibraryMutex());
  if (!tried_) {
    tried_ = true;
    // Local: the library's symbols do not take part in resolving anyone else's, just as
    // if it had not been opened; the forwarding functions reach them through Find.
    handle_ = ::dlopen(soname_, RTLD_LAZY | RTLD_LOCAL);
    if (!handle_) error_ = TakeLoaderError(std::string(soname_) + " could not be opened");
  }
  return handle_ != nullptr;
}

void* LazyLibrary::Find(const char* symbol) {
  if (!Open()) return nullptr;
  std::lock_guard lock(LibraryMutex());
  void* address = ::dlsym(handle_, symbol);
  if (!address) error_ = TakeLoaderError(std::string(soname_) + " has no " + symbol);
  return address;
}

std::string LazyLibrary::Error() const {
  std::lock_guard lock(LibraryMutex());
  return error_;
}

}  // namespace Kelvarin::Engine
