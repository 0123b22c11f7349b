#pragma once

// libcurl is opened on its first call (CurlLibrary.cpp), not linked. Its plain functions
// keep their own names; its two variadic ones are called through these, which pass their
// values on to the library's own function as a direct call would (a forwarding function
// of the same name could not hand its variable arguments on).

#include <curl/curl.h>

namespace Kelvarin::Net {

using CurlSetoptFunction = CURLcode (*)(CURL*, CURLoption, ...);
using CurlGetinfoFunction = CURLcode (*)(CURL*, CURLINFO, ...);

// The library's functions; when it cannot be opened, ones that fail with
// CURLE_FAILED_INIT.
CurlSetoptFunction CurlSetoptTarget();
CurlGetinfoFunction CurlGetinfoTarget();

template <class Value>
CURLcode CurlSetopt(CURL* curl, CURLoption option, Value value) {
  return CurlSetoptTarget()(curl, option, value);
}

template <class Out>
CURLcode CurlGetinfo(CURL* curl, CURLINFO info, Out* out) {
  return CurlGetinfoTarget()(curl, info, out);
}

}  // namespace Kelvarin::Net
