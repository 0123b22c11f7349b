// The libcurl functions the HTTP helper calls, forwarding to the library opened on the
// first call (see engine/LazyLibrary.h): a process that never goes online does not map
// libcurl nor the TLS, name-lookup and protocol libraries it brings. Each returns the
// function's own failure value when the library cannot be opened.

#include <curl/curl.h>

#include <cstdarg>

#include "engine/LazyLibrary.h"

namespace {

Kelvarin::Engine::LazyLibrary& Curl() {
  static Kelvarin::Engine::LazyLibrary library("libcurl.so.4");
  return library;
}

}  // namespace

// The library's function of the name being defined, found once.
#define VDN_TARGET(name) \
  static const auto target = ::Kelvarin::Engine::FindFunction<decltype(&name)>(Curl(), #name)

extern "C" {

CURLcode curl_global_init(long flags) {
  VDN_TARGET(curl_global_init);
  return target ? target(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init(void) {
  VDN_TARGET(curl_easy_init);
  return target ? target() : nullptr;
}

void curl_easy_cleanup(CURL* curl) {
  VDN_TARGET(curl_easy_cleanup);
  if (target) target(curl);
}

CURLcode curl_easy_perform(CURL* curl) {
  VDN_TARGET(curl_easy_perform);
  return target ? target(curl) : CURLE_FAILED_INIT;
}

// The option's number says the type of its one value, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  VDN_TARGET(curl_easy_setopt);
  if (!target) return CURLE_FAILED_INIT;
  std::va_list args;
  va_start(args, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = target(curl, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = target(curl, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = target(curl, option, va_arg(args, void (*)(void)));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = target(curl, option, va_arg(args, curl_off_t));
  } else {
    code = target(curl, option, va_arg(args, void*));
  }
  va_end(args);
  return code;
}

// Every kind of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  VDN_TARGET(curl_easy_getinfo);
  if (!target) return CURLE_FAILED_INIT;
  std::va_list args;
  va_start(args, info);
  void* out = va_arg(args, void*);
  va_end(args);
  return target(curl, info, out);
}

const char* curl_easy_strerror(CURLcode code) {
  VDN_TARGET(curl_easy_strerror);
  return target ? target(code) : "the HTTP library libcurl.so.4 could not be opened";
}

curl_slist* curl_slist_append(curl_slist* list, const char* data) {
  VDN_TARGET(curl_slist_append);
  return target ? target(list, data) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  VDN_TARGET(curl_slist_free_all);
  if (target) target(list);
}

}  // extern "C"
