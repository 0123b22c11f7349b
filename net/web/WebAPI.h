#pragma once
// WebAPI: the one place the game speaks HTTP. One request, one blocking wait, one typed
// answer; nothing is ever thrown out of a call.
//
// status starts at 503, so a call that never got an answer reports 503. An answer of
// 400 and above sets error to the transport's message, "\r\n" and the answer's body;
// anything else that goes wrong locally (an unreadable upload file, an answer that does
// not decode as T, an answer over the size cap) gives 500 and the failure's message.
// A status below 400 never sets error: callers compare status with 200.
//
// TLS always verifies the server's certificate and host name; SetCaBundle only chooses
// which authorities are trusted. Redirects are not followed, so headers carrying a
// session never travel to a host the caller did not name.
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "codec/Json.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin::Net {


std::string_view WebMethodName(WebApiMethodsEnum method);

using WebHeaders = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kJsonContentType = "application/json";
inline constexpr std::string_view kOctetStreamContentType = "application/octet-stream";

// One request. The body text and a file to upload are separate: a body is never taken
// for a path, whatever the content type.
struct WebRequest {
  std::string url;
  std::optional<WebHeaders> headers;  // sent in list order
  WebApiMethodsEnum method = WebApiMethodsEnum::GET;
  std::string body;                       // UTF-8 text; empty sends Content-Length 0
  std::optional<std::string> uploadFile;  // when set, the file's bytes are the body
  // nullopt sends no Content-Type header at all.
  std::optional<std::string> contentType = std::string(kJsonContentType);
  int timeOutMs = 15000;  // the whole call: connection, request and answer
  // The largest answer body kept, after decompression; larger answers fail with 500.
  std::size_t maxAnswerBytes = 32u * 1024u * 1024u;
};

// The answer before decoding: error is set for a status of 400 and above, for no answer
// at all (status stays 503) and for local failures (500).
struct WebRawAnswer {
  int status = 503;
  std::string body;
  std::optional<std::string> error;
  bool answered = false;  // an HTTP status line was received
};

template <class T>
struct WebAPIResponse {
  T data{};
  int status = 503;
  std::optional<std::string> error;
};

// Decoding an answer body into T. Specialised for bytes, text, bool, int and byte; any
// other type is read from JSON through a static T::FromJson(const Codec::JsonValue&), and
// a std::vector<T> of such types from a JSON array. Each throws on a body that does not fit.
template <class T>
struct WebDecode;

using WebBytes = std::vector<std::uint8_t>;

class WebAPI {
 public:
  // Prepares the HTTP machinery once per process; later calls do nothing. Call() does it
  // itself; the program calls it at start-up so the first call pays nothing.
  static void Init();
  // The file of trusted certificate authorities (PEM); empty uses the system's own.
  static void SetCaBundle(std::string path);
  static std::string CaBundle();

  // The request itself: never throws.
  static WebRawAnswer Send(const WebRequest& request);

  template <class T>
  static WebAPIResponse<T> Call(const WebRequest& request) {
    WebAPIResponse<T> result;
    WebRawAnswer raw = Send(request);
    result.status = raw.status;
    if (raw.error) {
      result.error = std::move(raw.error);
      return result;
    }
    try {
      result.data = WebDecode<T>::Decode(std::move(raw.body));
    } catch (const std::exception& e) {
      result.data = T{};
      result.status = 500;
      result.error = e.what();
    } catch (...) {
      result.data = T{};
      result.status = 500;
      result.error = "the answer could not be read";
    }
    return result;
  }

  // The six arguments of the classic form: post is always body text.
  template <class T>
  static WebAPIResponse<T> Call(std::string url, std::optional<WebHeaders> headers,
                                WebApiMethodsEnum method, std::string post = {},
                                std::optional<std::string> contentType =
                                    std::string(kJsonContentType),
                                int timeOutMs = 15000) {
    WebRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.method = method;
    request.body = std::move(post);
    request.contentType = std::move(contentType);
    request.timeOutMs = timeOutMs;
    return Call<T>(request);
  }

  // Runs Call on a thread of its own; the callback, when given, runs on that thread with
  // the result before the future becomes ready. Shares no state with other calls.
  template <class T>
  static std::future<WebAPIResponse<T>> CallAsync(
      WebRequest request, std::function<void(const WebAPIResponse<T>&)> response = {}) {
    return std::async(std::launch::async,
                      [request = std::move(request), response = std::move(response)]() {
                        WebAPIResponse<T> result = Call<T>(request);
                        if (response) response(result);
                        return result;
                      });
  }
};

namespace WebDetail {
std::string_view Trim(std::string_view text);
[[noreturn]] void NotA(const char* what);
Codec::JsonValue ParseAnswer(std::string_view body);
}  // namespace WebDetail

template <>
struct WebDecode<WebBytes> {
  static WebBytes Decode(std::string&& body) { return WebBytes(body.begin(), body.end()); }
};

template <>
struct WebDecode<std::string> {
  static std::string Decode(std::string&& body) { return std::move(body); }
};

template <>
struct WebDecode<bool> {
  static bool Decode(std::string&& body);
};

template <>
struct WebDecode<int> {
  static int Decode(std::string&& body);
};

template <>
struct WebDecode<std::uint8_t> {
  static std::uint8_t Decode(std::string&& body);
};

template <>
struct WebDecode<Codec::JsonValue> {
  static Codec::JsonValue Decode(std::string&& body) {
    if (WebDetail::Trim(body).empty()) return {};
    return WebDetail::ParseAnswer(body);
  }
};

template <class T>
struct WebDecode {
  static T Decode(std::string&& body) {
    if (WebDetail::Trim(body).empty()) return T{};
    return T::FromJson(WebDetail::ParseAnswer(body));
  }
};

// An object that may be absent: an empty answer (or JSON null) gives nullopt.
template <class T>
struct WebDecode<std::optional<T>> {
  static std::optional<T> Decode(std::string&& body) {
    if (WebDetail::Trim(body).empty()) return std::nullopt;
    Codec::JsonValue json = WebDetail::ParseAnswer(body);
    if (json.IsNull()) return std::nullopt;
    return T::FromJson(json);
  }
};

template <class T>
  requires(!std::is_same_v<T, std::uint8_t>)
struct WebDecode<std::vector<T>> {
  static std::vector<T> Decode(std::string&& body) {
    std::vector<T> items;
    if (WebDetail::Trim(body).empty()) return items;
    Codec::JsonValue json = WebDetail::ParseAnswer(body);
    if (json.IsNull()) return items;
    if (!json.IsArray()) WebDetail::NotA("JSON array");
    items.reserve(json.Size());
    for (std::size_t i = 0; i < json.Size(); ++i) items.push_back(T::FromJson(json.At(i)));
    return items;
  }
};

// A value put into a URL's path or query, or a form body: every byte but the unreserved
// ones as %XX, so that no value can add a path step, a query or a field of its own.
std::string FormEscape(std::string_view value);

}  // namespace Kelvarin::Net
