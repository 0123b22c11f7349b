#include "net/web/WebAPI.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "tests/net/web/WebStandIn.h"
#include "model/enums/WebEnums.h"

namespace Kelvarin::Net {
namespace {

using namespace std::chrono_literals;
using TestWeb::TempFolder;
using TestWeb::TestCa;
using TestWeb::WebStandIn;

// What the stand-in saw of the last request.
struct Seen {
  // Record runs on a server thread while the test waits in its own. Tests read the plain fields
  // directly only once a call has returned, and the handlers record before they fill in their
  // answer.
  std::mutex mutex;
  std::string method, path, body;
  std::multimap<std::string, std::string> headers;
  int count = 0;

  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex);
    method = req.method;
    path = req.path;
    body = req.body;
    // Without this, headers of an earlier request would linger, and a check that a header is
    // absent could fail on old data.
    headers.clear();
    for (const auto& [k, v] : req.headers) headers.emplace(k, v);
    // Comparing the count before and after a call shows whether that call reached a recording
    // route at all.
    ++count;
  }
  // Tells an absent header from one sent with an empty value, which Header cannot do since it
  // returns empty text for both. Header names are case-insensitive in HTTP, hence strcasecmp.
  bool Has(const std::string& name) {
    std::lock_guard lock(mutex);
    for (const auto& [k, v] : headers) {
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
    }
    return false;
  }
  std::string Header(const std::string& name) {
    std::lock_guard lock(mutex);
    for (const auto& [k, v] : headers) {
      if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    }
    return {};
  }
};

// The window bits choose the wrapper as well as the window: 15 gives a zlib stream, and 31 (15 +
// 16) gives a gzip one with the same 32 KiB window.
std::string Compress(const std::string& text, int windowBits) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst-case size for this stream's settings, so the single deflate call
  // with Z_FINISH below has room to finish. The buffer is then cut to total_out, the bytes really
  // written.
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct Item {
  int id = 0;
  std::string name;
  // Both members have to be present, because the result of Find is dereferenced at once.
  static Item FromJson(const Codec::JsonValue& json) {
    Item item;
    item.id = json.Find("id")->AsInt();
    item.name = json.Find("name")->AsString();
    return item;
  }
};

// One plain HTTP stand-in with the routes every test below shares.
class WebAPITest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = web.server();
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      // The answer is the method, a space and the body, so a PUT of {"a":1} comes back as PUT
      // {"a":1}, and a GET without a body as GET with a trailing space.
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Put("/echo", echo);
    s.Patch("/echo", echo);
    s.Delete("/echo", echo);
    // Answers with the request's body: the tests script the answer text by sending it.
    s.Post("/text", [this](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      res.set_content(req.body, "text/plain");
    });
    s.Post("/conflict", [](const httplib::Request&, httplib::Response& res) {
      res.status = 409;
      res.set_content("name taken", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Stopping the server ends this wait early, so a test whose client gave up after 300 ms does
      // not spend the rest of the 3 s in teardown.
      web.WaitOrRelease(3s);
      res.set_content("late", "text/plain");
    });
    s.Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(Compress("{\"id\":7,\"name\":\"packed\"}", 31), "application/octet-stream");
    });
    s.Get("/deflate", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "deflate");
      // In HTTP the deflate coding means a zlib stream, not bare deflate data, hence 15 and not a
      // negative window.
      res.set_content(Compress("{\"id\":8,\"name\":\"squeezed\"}", 15), "application/octet-stream");
    });
    s.Get("/bomb", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      // 8 MiB of one repeated character packs to a few kilobytes, so what travels stays far below
      // the 1 MiB cap the test sets, and only the unpacked size exceeds it.
      res.set_content(Compress(std::string(8u << 20, '0'), 31), "application/octet-stream");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'x'), "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
      std::string bytes;
      // The pattern repeats every 251 bytes, so index 250 holds 250 and index 251 holds 0. The
      // zero bytes would expose any step that treats the answer as a C string.
      for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i % 251));
      res.set_content(bytes, "application/octet-stream");
    });
    web.Start();
  }

  std::string Url(const std::string& path) const { return web.Base() + path; }

  // Declared before the server so that it is destroyed after it: the server's destructor joins its
  // thread, and until then handlers may still write here.
  Seen seen;
  WebStandIn web;
};

TEST_F(WebAPITest, EachMethodIsSentByItsNameWithItsBody) {
  for (auto method : {WebApiMethodsEnum::GET, WebApiMethodsEnum::POST, WebApiMethodsEnum::PUT,
                      WebApiMethodsEnum::PATCH, WebApiMethodsEnum::DELETE}) {
    const std::string name(WebMethodName(method));
    SCOPED_TRACE(name);
    const bool body = method != WebApiMethodsEnum::GET;
    auto r = WebAPI::Call<std::string>(Url("/echo"), WebHeaders{{"X-One", "1"}, {"X-Two", "2"}},
                                       method, body ? "{\"a\":1}" : "");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.error.has_value());
    // With a body, PATCH for example must give PATCH {"a":1}; for GET the expected text ends in
    // the space.
    EXPECT_EQ(r.data, name + " " + (body ? "{\"a\":1}" : ""));
    EXPECT_EQ(seen.method, name);
    EXPECT_EQ(seen.Header("X-One"), "1");
    EXPECT_EQ(seen.Header("X-Two"), "2");
    EXPECT_EQ(seen.Header("Connection"), "close");
    if (body) {
      EXPECT_EQ(seen.Header("Content-Type"), "application/json");
    }
  }
}

TEST_F(WebAPITest, HeadersOfTheRequestItself) {
  // A POST without a body still says so.
  auto r = WebAPI::Call<std::string>(Url("/echo"), std::nullopt, WebApiMethodsEnum::POST);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(seen.Header("Content-Length"), "0");
  // Searched for as a substring, so the order of the codings and any others in the list do not
  // matter.
  EXPECT_NE(seen.Header("Accept-Encoding").find("gzip"), std::string::npos);
  EXPECT_NE(seen.Header("Accept-Encoding").find("deflate"), std::string::npos);

  // No content type means no Content-Type header, not curl's form default.
  r = WebAPI::Call<std::string>(Url("/echo"), std::nullopt, WebApiMethodsEnum::POST, "x=1",
                                std::nullopt);
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(seen.Has("Content-Type"));

  // A header that would smuggle a second line is never sent.
  const int before = seen.count;
  r = WebAPI::Call<std::string>(Url("/echo"), WebHeaders{{"X-Evil", "a\r\nInjected: 1"}},
                                WebApiMethodsEnum::GET);
  // The refusal happens on the client's side, yet it is reported as 500; the unchanged count below
  // proves that the status did not come from the server.
  EXPECT_EQ(r.status, 500);
  EXPECT_TRUE(r.error.has_value());
  EXPECT_EQ(seen.count, before);
}

TEST_F(WebAPITest, AnErrorStatusCarriesTheServiceBody) {
  auto r = WebAPI::Call<std::optional<Item>>(Url("/conflict"), std::nullopt,
                                             WebApiMethodsEnum::POST, "{}");
  EXPECT_EQ(r.status, 409);
  EXPECT_FALSE(r.data.has_value());
  ASSERT_TRUE(r.error.has_value());
  // The error is a first part, CRLF, then the service's body. Splitting at the first CRLF lets the
  // test require some text before it without fixing the wording.
  const auto split = r.error->find("\r\n");
  ASSERT_NE(split, std::string::npos);
  EXPECT_GT(split, 0u);
  EXPECT_EQ(r.error->substr(split + 2), "name taken");
}

TEST_F(WebAPITest, AnswersAreDecodedByTheRequestedType) {
  // Calls /text so that it answers `body`.
  auto text = [this](const std::string& body) {
    WebRequest r;
    r.url = Url("/text");
    r.method = WebApiMethodsEnum::POST;
    r.body = body;
    return r;
  };
  struct Case {
    std::string body;
    int status;
    // Empty means the call must fail and yield no value.
    std::optional<bool> asBool;
  };
  for (const Case& c : std::vector<Case>{{"true", 200, true},
                                         {"FaLsE", 200, false},
                                         {" True\n", 200, true},
                                         {"maybe", 500, std::nullopt},
                                         {"", 500, std::nullopt}}) {
    SCOPED_TRACE(c.body);
    auto r = WebAPI::Call<bool>(text(c.body));
    EXPECT_EQ(r.status, c.status);
    if (c.asBool) {
      EXPECT_EQ(r.data, *c.asBool);
      EXPECT_FALSE(r.error);
    } else {
      // Data also tests as false here, just as for a real false, so it is the status and the error
      // that tell "FaLsE" from "maybe".
      EXPECT_FALSE(r.data);
      EXPECT_TRUE(r.error);
    }
  }

  struct IntCase {
    std::string body;
    int status;
    int value;
  };
  // 2147483648 is one more than the largest 32-bit int, and must fail instead of wrapping.
  // Surrounding blanks and one sign are accepted; trailing letters and a second sign are not. A
  // failed call leaves the value at 0.
  for (const IntCase& c : std::vector<IntCase>{{"42", 200, 42},
                                               {" -7 ", 200, -7},
                                               {"+5", 200, 5},
                                               {"2147483648", 500, 0},
                                               {"4x", 500, 0},
                                               {"+-5", 500, 0}}) {
    SCOPED_TRACE(c.body);
    auto r = WebAPI::Call<int>(text(c.body));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.data, c.value);
  }
  // 255 is the top of the range. 256 must not wrap to 0, nor -1 to 255.
  EXPECT_EQ(WebAPI::Call<std::uint8_t>(text("255")).data,
            255);
  EXPECT_EQ(WebAPI::Call<std::uint8_t>(text("256")).status,
            500);
  EXPECT_EQ(WebAPI::Call<std::uint8_t>(text("-1")).status,
            500);

  // An empty answer: empty text, no object, an empty list.
  auto empty = WebAPI::Call<std::string>(text(""));
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.data, "");
  // Status 200 with no object means the service had nothing to say; the broken JSON further down
  // also yields no object, but with 500 and an error.
  auto none = WebAPI::Call<std::optional<Item>>(text(""));
  EXPECT_EQ(none.status, 200);
  EXPECT_FALSE(none.data.has_value());

  auto list = WebAPI::Call<std::vector<Item>>(
      text("[{\"id\":1,\"name\":\"a\"},{\"id\":2,\"name\":\"b\"}]"));
  // Asserted, not merely expected, because the next line indexes the second element.
  ASSERT_EQ(list.data.size(), 2u);
  EXPECT_EQ(list.data[1].name, "b");

  // A body that is not the type's JSON is a local failure even though the service said 200.
  auto broken = WebAPI::Call<std::optional<Item>>(text("{\"id\":"));
  EXPECT_EQ(broken.status, 500);
  EXPECT_FALSE(broken.data.has_value());
  EXPECT_TRUE(broken.error);

  auto bytes = WebAPI::Call<WebBytes>(Url("/bytes"), std::nullopt, WebApiMethodsEnum::GET);
  ASSERT_EQ(bytes.data.size(), 200000u);
  EXPECT_EQ(bytes.data[250], 250);
  EXPECT_EQ(bytes.data[251], 0);
}

TEST_F(WebAPITest, CompressedAnswersAreUnpackedAndCapped) {
  auto gz = WebAPI::Call<std::optional<Item>>(Url("/gzip"), std::nullopt, WebApiMethodsEnum::GET);
  EXPECT_EQ(gz.status, 200);
  ASSERT_TRUE(gz.data);
  EXPECT_EQ(gz.data->name, "packed");
  auto df =
      WebAPI::Call<std::optional<Item>>(Url("/deflate"), std::nullopt, WebApiMethodsEnum::GET);
  ASSERT_TRUE(df.data);
  EXPECT_EQ(df.data->id, 8);

  // The cap counts what the answer unpacks to, not what travelled.
  WebRequest bomb;
  bomb.url = Url("/bomb");
  // 1048576 bytes allowed against 8388608 unpacked.
  bomb.maxAnswerBytes = 1u << 20;
  auto r = WebAPI::Call<std::string>(bomb);
  EXPECT_EQ(r.status, 500);
  EXPECT_TRUE(r.data.empty());
  ASSERT_TRUE(r.error);
  // Other local failures give 500 too, so the wording is what ties this one to the cap.
  EXPECT_NE(r.error->find("larger"), std::string::npos);

  WebRequest big;
  // The route is registered for GET only, so this relies on the default method of WebRequest.
  big.url = Url("/big");
  big.maxAnswerBytes = 1000;
  EXPECT_EQ(WebAPI::Call<std::string>(big).status, 500);
  // The cap is inclusive: an answer of exactly 200000 bytes still passes.
  big.maxAnswerBytes = 200000;
  EXPECT_EQ(WebAPI::Call<std::string>(big).data.size(), 200000u);
}

TEST_F(WebAPITest, AnUploadFileIsSeparateFromTheBodyText) {
  TempFolder folder("vdn-web-upload");
  const std::string path = folder.File("save.bin");
  std::string bytes;
  // Keeps the low byte of i * 7. As 7 is odd, every run of 256 bytes holds all 256 values, zero
  // and line ends among them, so any text conversion on the way would show.
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7));
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the upload opens the file.
  std::ofstream(path, std::ios::binary) << bytes;

  WebRequest upload;
  upload.url = Url("/echo");
  upload.method = WebApiMethodsEnum::PUT;
  upload.contentType = std::string(kOctetStreamContentType);
  upload.uploadFile = path;
  auto r = WebAPI::Call<std::string>(upload);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(seen.body, bytes);
  EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");

  // Body text with the octet-stream type is sent as text, never opened as a path.
  WebRequest text = upload;
  // The copy still carries the upload file, which has to be cleared for the body to be what is
  // sent.
  text.uploadFile.reset();
  text.body = path;
  EXPECT_EQ(WebAPI::Call<std::string>(text).status, 200);
  EXPECT_EQ(seen.body, path);

  // A missing file: nothing is sent and the call reports the file's error.
  const int before = seen.count;
  upload.uploadFile = folder.File("missing.bin");
  r = WebAPI::Call<std::string>(upload);
  EXPECT_EQ(r.status, 500);
  ASSERT_TRUE(r.error);
  EXPECT_NE(r.error->find("missing.bin"), std::string::npos);
  EXPECT_EQ(seen.count, before);
}

TEST_F(WebAPITest, NoAnswerReportsStatus503) {
  // A slow service is cut off by the time-out, well before it would have answered.
  const auto start = std::chrono::steady_clock::now();
  auto r = WebAPI::Call<std::string>(Url("/slow"), std::nullopt, WebApiMethodsEnum::GET, "",
                                     std::string(kJsonContentType), 300);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 503);
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.data, "");
  // The limit lies between the 300 ms time-out and the 3 s the route waits, leaving slack for a
  // busy machine while still ruling out that the client sat through the delay.
  EXPECT_LT(took, 2s);

  // Nobody listening.
  r = WebAPI::Call<std::string>("http://127.0.0.1:" + std::to_string(TestWeb::ClosedLocalPort()) +
                                    "/x",
                                std::nullopt, WebApiMethodsEnum::GET);
  EXPECT_EQ(r.status, 503);
  EXPECT_TRUE(r.error);

  // Only HTTP and HTTPS are spoken.
  r = WebAPI::Call<std::string>("file:///etc/passwd", std::nullopt, WebApiMethodsEnum::GET);
  // An unsupported scheme is reported like a service that did not answer, and the empty data shows
  // that no file was read.
  EXPECT_EQ(r.status, 503);
  EXPECT_TRUE(r.data.empty());
  EXPECT_TRUE(r.error);
}

TEST_F(WebAPITest, AnAsynchronousCallAnswersOnItsOwnThread) {
  // Written by the callback on another thread. It also checks the answer, so it stays false if the
  // callback got the wrong text.
  std::atomic<bool> calledBack{false};
  std::thread::id callbackThread;
  auto future = WebAPI::CallAsync<std::string>(
      [this] {
        WebRequest r;
        r.url = Url("/echo");
        r.method = WebApiMethodsEnum::POST;
        r.body = "hi";
        return r;
      }(),
      [&](const WebAPIResponse<std::string>& r) {
        callbackThread = std::this_thread::get_id();
        calledBack = r.data == "POST hi";
      });
  // The callback must have finished before the future becomes ready: the checks below read what it
  // wrote straight after this, and it captures locals of this test by reference.
  auto result = future.get();
  EXPECT_EQ(result.status, 200);
  EXPECT_TRUE(calledBack);
  EXPECT_NE(callbackThread, std::this_thread::get_id());
}

// TLS: the client trusts exactly the authority it is given, and checks the host name.
TEST(WebAPITls, CertificatesAreVerified) {
  // Has to outlive both authorities, which keep a reference to it and write their later
  // certificates into it.
  TempFolder folder("vdn-web-tls");
  TestCa trusted(folder, "trusted");
  TestCa stranger(folder, "stranger");
  auto [goodCert, goodKey] = trusted.Issue("local", "IP:127.0.0.1,DNS:localhost");
  // Signed by the trusted authority, so the host name is the only thing wrong with it. The
  // stranger's certificate is the reverse: right names, wrong signer.
  auto [otherHostCert, otherHostKey] = trusted.Issue("elsewhere", "DNS:elsewhere.invalid");
  auto [strangerCert, strangerKey] = stranger.Issue("local", "IP:127.0.0.1,DNS:localhost");

  struct Case {
    const char* what;
    std::string cert, key, ca;
    bool ok;
  };
  // Each refused row differs from the accepted one in a single respect, so a failure points at one
  // check: the signer, the host name or the set of trusted authorities.
  const std::vector<Case> cases = {
      {"signed by the trusted authority", goodCert, goodKey, trusted.CaFile(), true},
      {"signed by an authority not trusted", strangerCert, strangerKey, trusted.CaFile(), false},
      {"made out to another host", otherHostCert, otherHostKey, trusted.CaFile(), false},
      {"the system's authorities only", goodCert, goodKey, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The certificate is fixed when the server is built, so each case gets its own, stopped at the
    // end of the iteration.
    WebStandIn web(c.cert, c.key);
    web.server().Get("/status", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("up", "text/plain");
    });
    web.Start();
    // The bundle is set on the class, not on one request, so it is put back right after the call,
    // before the checks, and does not carry over into other tests.
    WebAPI::SetCaBundle(c.ca);
    auto r = WebAPI::Call<std::string>(web.Base() + "/status", std::nullopt,
                                       WebApiMethodsEnum::GET);
    WebAPI::SetCaBundle("");
    if (c.ok) {
      EXPECT_EQ(r.status, 200);
      EXPECT_EQ(r.data, "up");
    } else {
      // A failed handshake leaves no HTTP status to pass on, so it counts as no answer.
      EXPECT_EQ(r.status, 503);
      EXPECT_TRUE(r.error);
      EXPECT_TRUE(r.data.empty());
    }
  }
}

}  // namespace
}  // namespace Kelvarin::Net
