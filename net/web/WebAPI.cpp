/*
 * Performs one blocking HTTP request with curl and converts bodies and values between text and
 * types. WebAPI::Send makes sure curl is initialised, runs SendWithCurl on a new handle and turns
 * an exception into an answer with status 500, so its callers get a WebRawAnswer in every case.
 * The CA bundle path is the state shared between calls, guarded by a mutex and copied out for each
 * request. The decoders trim a body and throw when it is not exactly the wanted type.
 */
#include "net/web/WebAPI.h"
#include "model/enums/WebEnums.h"

#include "net/web/CurlLibrary.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace Kelvarin::Net {

namespace {

std::mutex caMutex;
std::string caBundle;  // guarded by caMutex

// A call longer than ten minutes is a stuck call, whatever the caller asked for.
constexpr int kLongestTimeOutMs = 10 * 60 * 1000;

// Passed to WriteAnswer through curl. The body belongs to SendWithCurl, and overCap tells a stop
// at the cap from other write errors.
struct Answer {
  std::string* body;
  std::size_t cap;
  bool overCap = false;
};

std::size_t WriteAnswer(char* data, std::size_t size, std::size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never grows past the cap: with a cap of 1000 and 900
  // bytes held, a chunk of 200 is refused whole.
  if (answer->body->size() + n > answer->cap) {
    answer->overCap = true;
    return 0;  // makes curl stop with a write error
  }
  answer->body->append(data, n);
  return n;
}

std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  const std::size_t n = std::fread(buffer, 1, size * count, file);
  // A read of 0 bytes means end of file to curl, so a disk error has to be told apart or a cut-off
  // upload would pass as complete.
  if (n == 0 && std::ferror(file)) return CURL_READFUNC_ABORT;
  return n;
}

// These deleters free the handle, list and file on every early return of SendWithCurl. A
// unique_ptr does not call its deleter for null, so fclose never gets a null file.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileDeleter {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A line break would end the header and begin another, and a zero byte would cut the line where it
// is passed on as a C string.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos ||
         text.find('\0') != std::string_view::npos;
}

// For failures found on this side; answered is not set here, which tells this 500 from one sent by
// a server.
WebRawAnswer Local(std::string message) {
  WebRawAnswer raw;
  raw.status = 500;
  raw.error = std::move(message);
  return raw;
}

WebRawAnswer SendWithCurl(const WebRequest& request) {
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Local("the HTTP client could not be created");
  CURL* c = curl.get();

  // The header list: the caller's pairs in order, then what this helper fixes.
  std::unique_ptr<curl_slist, ListDeleter> headers;
  // curl copies the line. When appending fails it returns null and leaves the old list intact,
  // still owned by headers. The owner is set only for the first entry, as resetting it to the
  // pointer it already holds would free the list.
  auto addHeader = [&](const std::string& line) {
    curl_slist* head = curl_slist_append(headers.get(), line.c_str());
    if (!head) return false;
    if (!headers) headers.reset(head);  // appending returns the list's first entry
    return true;
  };
  if (request.headers) {
    for (const auto& [name, value] : *request.headers) {
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
          name.find(':') != std::string::npos) {
        return Local("a request header has a name or value that cannot be sent");
      }
      // "name;" is curl's way of sending a header with an empty value.
      if (!addHeader(value.empty() ? name + ";" : name + ": " + value)) {
        return Local("out of memory");
      }
    }
  }
  if (request.contentType) {
    if (HasLineBreak(*request.contentType)) {
      return Local("the content type cannot be sent");
    }
    if (!addHeader("Content-Type: " + *request.contentType)) return Local("out of memory");
  } else if (!addHeader("Content-Type:")) {  // no header, not even curl's form default
    return Local("out of memory");
  }
  // An empty "Expect:" stops curl from announcing a larger body and waiting for the server's
  // go-ahead.
  if (!addHeader("Expect:") || !addHeader("Connection: close")) return Local("out of memory");

  std::unique_ptr<std::FILE, FileDeleter> upload;
  curl_off_t uploadSize = 0;
  if (request.uploadFile) {
    upload.reset(std::fopen(request.uploadFile->c_str(), "rb"));
    if (!upload) {
      return Local("cannot read the file to upload " + *request.uploadFile + ": " +
                   std::strerror(errno));
    }
    if (std::fseek(upload.get(), 0, SEEK_END) != 0) {
      return Local("cannot read the file to upload " + *request.uploadFile);
    }
    // The position at the end gives the size to announce; without the seek back to the start
    // nothing would be left to read.
    const long end = std::ftell(upload.get());
    if (end < 0 || std::fseek(upload.get(), 0, SEEK_SET) != 0) {
      return Local("cannot read the file to upload " + *request.uploadFile);
    }
    uploadSize = static_cast<curl_off_t>(end);
  }

  // Zero or less means 15 seconds, and 1200000 is cut to 600000.
  const int timeOut = std::clamp(request.timeOutMs <= 0 ? 15000 : request.timeOutMs, 1,
                                 kLongestTimeOutMs);
  // Must outlive the transfer, since curl writes into it. It starts zeroed so that an empty text
  // later means curl left no message.
  char errors[CURL_ERROR_SIZE] = {};
  std::string body;
  Answer answer{&body, request.maxAnswerBytes};

  CurlSetopt(c, CURLOPT_URL, request.url.c_str());
  CurlSetopt(c, CURLOPT_ERRORBUFFER, errors);
  // Keeps curl from using signals for its timeouts, which would disturb a program with several
  // threads.
  CurlSetopt(c, CURLOPT_NOSIGNAL, 1L);
  CurlSetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is handed back as its own 3xx status, so the request's headers are not sent on to
  // another address.
  CurlSetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  CurlSetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeOut));
  CurlSetopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeOut));
  CurlSetopt(c, CURLOPT_FORBID_REUSE, 1L);
  CurlSetopt(c, CURLOPT_FRESH_CONNECT, 1L);
  CurlSetopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  CurlSetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  CurlSetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // A proxy never sees what goes to this machine itself.
  CurlSetopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  const std::string ca = WebAPI::CaBundle();
  // Without a path, curl's default authorities stay in use.
  if (!ca.empty()) CurlSetopt(c, CURLOPT_CAINFO, ca.c_str());
  CurlSetopt(c, CURLOPT_HTTPHEADER, headers.get());
  CurlSetopt(c, CURLOPT_WRITEFUNCTION, WriteAnswer);
  CurlSetopt(c, CURLOPT_WRITEDATA, &answer);
  // Can refuse an answer by its declared length; WriteAnswer also counts what arrives after
  // decompression. The limit is capped at INT64_MAX because a larger size_t would turn negative in
  // curl_off_t.
  CurlSetopt(c, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(std::min<std::size_t>(
                       request.maxAnswerBytes, static_cast<std::size_t>(INT64_MAX))));

  const bool hasBody = upload || !request.body.empty();
  // POST, PUT and PATCH take this branch even with an empty body, so that a length of 0 is
  // announced. A GET or DELETE that carries a body takes it too and gets its method name back
  // below.
  const bool sendsBody = hasBody || request.method == WebApiMethodsEnum::POST ||
                         request.method == WebApiMethodsEnum::PUT ||
                         request.method == WebApiMethodsEnum::PATCH;
  if (sendsBody) {
    CurlSetopt(c, CURLOPT_POST, 1L);
    // A file takes precedence over request.body.
    if (upload) {
      CurlSetopt(c, CURLOPT_READFUNCTION, ReadUpload);
      CurlSetopt(c, CURLOPT_READDATA, upload.get());
      CurlSetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, uploadSize);
    } else {
      // curl keeps this pointer without copying, so the body must stay unchanged until the
      // transfer ends. The explicit size lets zero bytes through.
      CurlSetopt(c, CURLOPT_POSTFIELDS, request.body.data());
      CurlSetopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
    }
    if (request.method != WebApiMethodsEnum::POST) {
      CurlSetopt(c, CURLOPT_CUSTOMREQUEST, std::string(WebMethodName(request.method)).c_str());
    }
  } else if (request.method == WebApiMethodsEnum::DELETE) {
    CurlSetopt(c, CURLOPT_CUSTOMREQUEST, "DELETE");
  } else {
    CurlSetopt(c, CURLOPT_HTTPGET, 1L);
  }

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  CurlGetinfo(c, CURLINFO_RESPONSE_CODE, &status);

  WebRawAnswer raw;
  // Looked at before the general error, because a stop by WriteAnswer reaches here as an ordinary
  // write error.
  if (answer.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    return Local("the answer is larger than " + std::to_string(request.maxAnswerBytes) +
                 " bytes");
  }
  if (code != CURLE_OK) {
    if (code == CURLE_READ_ERROR || code == CURLE_ABORTED_BY_CALLBACK) {
      return Local("cannot read the file to upload " + request.uploadFile.value_or(""));
    }
    // No complete answer: the status stays 503 unless a status line had arrived.
    raw.error = errors[0] != '\0' ? std::string(errors) : curl_easy_strerror(code);
    // A transfer cut off after its status line, say a 200, therefore returns that status together
    // with an error text.
    if (status >= 100 && status <= 999) {
      raw.status = static_cast<int>(status);
      raw.answered = true;
    }
    return raw;
  }
  if (status < 100 || status > 999) return Local("the server's answer has no valid status");
  raw.status = static_cast<int>(status);
  raw.answered = true;
  // From 400 on the server's text goes into error and raw.body stays empty; 3xx answers count as
  // normal ones.
  if (raw.status >= 400) {
    raw.error = "The server answered with the error " + std::to_string(raw.status) + "\r\n" + body;
    return raw;
  }
  raw.body = std::move(body);
  return raw;
}

}  // namespace

std::string_view WebMethodName(WebApiMethodsEnum method) {
  switch (method) {
    case WebApiMethodsEnum::GET: return "GET";
    case WebApiMethodsEnum::POST: return "POST";
    case WebApiMethodsEnum::PUT: return "PUT";
    case WebApiMethodsEnum::PATCH: return "PATCH";
    case WebApiMethodsEnum::DELETE: return "DELETE";
  }
  return "GET";
}

// curl's global set-up must not run twice at once, so call_once lets the first caller do it while
// others wait. Send calls this itself.
void WebAPI::Init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Takes effect from the next request; one already running has its own copy.
void WebAPI::SetCaBundle(std::string path) {
  std::lock_guard lock(caMutex);
  caBundle = std::move(path);
}

std::string WebAPI::CaBundle() {
  std::lock_guard lock(caMutex);
  return caBundle;
}

WebRawAnswer WebAPI::Send(const WebRequest& request) {
  Init();
  try {
    return SendWithCurl(request);
  } catch (const std::exception& e) {
    return Local(e.what());
  } catch (...) {
    return Local("the request failed");
  }
}

namespace WebDetail {

std::string_view Trim(std::string_view text) {
  auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// Always throws, which is why the bool decoder can end with this call and no return.
void NotA(const char* what) {
  throw std::runtime_error(std::string("the answer is not a ") + what);
}

Codec::JsonValue ParseAnswer(std::string_view body) { return Codec::ParseJson(body); }

namespace {
// from_chars takes no plus sign, so one is removed first, but not from "+-5", which stays invalid.
// The number must fill the whole text and fit the type: " 42\r\n" gives 42, while "12a", an empty
// body and 256 for a byte are refused.
template <class Int>
Int ParseInteger(std::string_view text, const char* what) {
  text = Trim(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) NotA(what);
  return value;
}
}  // namespace

}  // namespace WebDetail

// Case and surrounding blanks do not matter, so " True\n" is true, but 1 and 0 are refused.
bool WebDecode<bool>::Decode(std::string&& body) {
  std::string word(WebDetail::Trim(body));
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (word == "true") return true;
  if (word == "false") return false;
  WebDetail::NotA("boolean");
}

int WebDecode<int>::Decode(std::string&& body) {
  return WebDetail::ParseInteger<int>(body, "32-bit integer");
}

std::uint8_t WebDecode<std::uint8_t>::Decode(std::string&& body) {
  return WebDetail::ParseInteger<std::uint8_t>(body, "byte");
}

std::string FormEscape(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned char because isalnum and the table index need non-negative values for bytes
  // above 127. Each escaped byte becomes a percent sign and two hex digits, high half first: "a/b
  // c" gives "a%2Fb%20c", with a space as %20 and not as a plus.
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace Kelvarin::Net
