#pragma once
// Local stand-ins for the web services: an HTTP(S) server on 127.0.0.1 that runs the
// handlers a test gives it, and a throwaway certificate authority made on the spot, so
// the client keeps verifying certificates against a CA the test trusts on purpose.
// Header-only so every test binary that talks HTTP can use it.
#include <httplib.h>
// The resolver's header, pulled in by httplib, defines DELETE as a macro.
#undef DELETE
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/TempDir.h"

namespace Kelvarin::TestWeb {

namespace fs = std::filesystem;

// A folder removed with everything in it when the object goes: a fresh one of the shared
// test helper, so that concurrent runs never meet in one folder.
class TempFolder {
 public:
  explicit TempFolder(const std::string& /*stem*/) {}
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return dir_.path; }
  std::string File(const std::string& name) const { return (dir_.path / name).string(); }

 private:
  Engine::Testing::TempDir dir_;
};

// A certificate authority and certificates it signs, written as PEM files.
class TestCa {
 public:
  TestCa(const TempFolder& folder, const std::string& name) : folder_(folder), name_(name) {
    key_ = NewKey();
    cert_ = NewCert(name, key_.get(), nullptr, key_.get(), true, "");
    caFile_ = folder.File(name + "-ca.pem");
    WriteCert(cert_.get(), caFile_);
  }

  // The CA's certificate: what a client is told to trust.
  const std::string& CaFile() const { return caFile_; }

  // A server certificate for the given subject alternative names ("IP:127.0.0.1,...").
  // Returns the certificate and key file paths.
  std::pair<std::string, std::string> Issue(const std::string& stem,
                                            const std::string& altNames) const {
    KeyPtr key = NewKey();
    CertPtr cert = NewCert(stem, key.get(), cert_.get(), key_.get(), false, altNames);
    const std::string certFile = folder_.File(name_ + "-" + stem + "-cert.pem");
    const std::string keyFile = folder_.File(name_ + "-" + stem + "-key.pem");
    WriteCert(cert.get(), certFile);
    std::FILE* f = std::fopen(keyFile.c_str(), "wb");
    if (!f || PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
      if (f) std::fclose(f);
      throw std::runtime_error("cannot write the test key");
    }
    std::fclose(f);
    return {certFile, keyFile};
  }

 private:
  struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  };
  struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
  };
  using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
  using CertPtr = std::unique_ptr<X509, CertFree>;

  static KeyPtr NewKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) throw std::runtime_error("cannot make a test key");
    return key;
  }

  static void AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }

  static CertPtr NewCert(const std::string& cn, EVP_PKEY* key, X509* issuer,
                         EVP_PKEY* issuerKey, bool isCa, const std::string& altNames) {
    static std::atomic<long> serial{1};
    CertPtr cert(X509_new());
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
    if (isCa) {
      AddExt(cert.get(), issuer, NID_basic_constraints, "critical,CA:TRUE");
      AddExt(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign");
      AddExt(cert.get(), issuer, NID_subject_key_identifier, "hash");
    } else {
      AddExt(cert.get(), issuer, NID_basic_constraints, "CA:FALSE");
      AddExt(cert.get(), issuer, NID_ext_key_usage, "serverAuth");
      AddExt(cert.get(), issuer, NID_subject_alt_name, altNames);
    }
    if (X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) {
      throw std::runtime_error("cannot sign the test certificate");
    }
    return cert;
  }

  static void WriteCert(X509* cert, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || PEM_write_X509(f, cert) != 1) {
      if (f) std::fclose(f);
      throw std::runtime_error("cannot write the test certificate");
    }
    std::fclose(f);
  }

  const TempFolder& folder_;
  std::string name_;
  KeyPtr key_;
  CertPtr cert_;
  std::string caFile_;
};

// An HTTP or HTTPS server on 127.0.0.1 at a port of its own choosing. Handlers are added
// on server() before Start(). Slow handlers call WaitOrRelease so stopping never waits
// out their whole delay.
class WebStandIn {
 public:
  // Plain HTTP.
  WebStandIn() : server_(std::make_unique<httplib::Server>()) {}
  // HTTPS with the given certificate and key files.
  WebStandIn(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())),
        tls_(true) {
    if (!server_->is_valid()) throw std::runtime_error("the TLS stand-in has no certificate");
  }
  ~WebStandIn() { Stop(); }
  WebStandIn(const WebStandIn&) = delete;
  WebStandIn& operator=(const WebStandIn&) = delete;

  httplib::Server& server() { return *server_; }

  void Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the stand-in could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }

  // Waits `delay` or until the stand-in stops, whichever is first.
  void WaitOrRelease(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, delay, [this] { return released_; });
  }

  int port() const { return port_; }
  // "https://127.0.0.1:PORT" or "http://...", without a final slash.
  std::string Base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool released_ = false;
};

// A port on 127.0.0.1 with nobody listening (bound once, then closed).
inline int ClosedLocalPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("no free local port");
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace Kelvarin::TestWeb
