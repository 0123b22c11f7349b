// The libcurl functions the HTTP helper calls, forwarding to the library opened on the
// first call (see engine/LazyLibrary.h and CurlLibrary.h): a process that never goes
// online does not map libcurl nor the TLS, name-lookup and protocol libraries it brings.
// Each returns the function's own failure value when the library cannot be opened.

#include "net/web/CurlLibrary.h"

#include "engine/LazyLibrary.h"

namespace {

Kelvarin::Engine::LazyLibrary& Curl() {
  static Kelvarin::Engine::LazyLibrary library("libcurl.so.4");
  return library;
}

// Stand in for the variadic functions when the library cannot be opened; their values
// are never read.
CURLcode SetoptUnavailable(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode GetinfoUnavailable(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }

}  // namespace

namespace Kelvarin::Net {

CurlSetoptFunction CurlSetoptTarget() {
  static const CurlSetoptFunction target = [] {
    auto f = Engine::FindFunction<CurlSetoptFunction>(Curl(), "curl_easy_setopt");
    return f ? f : &SetoptUnavailable;
  }();
  return target;
}

CurlGetinfoFunction CurlGetinfoTarget() {
  static const CurlGetinfoFunction target = [] {
    auto f = Engine::FindFunction<CurlGetinfoFunction>(Curl(), "curl_easy_getinfo");
    return f ? f : &GetinfoUnavailable;
  }();
  return target;
}

}  // namespace Kelvarin::Net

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
