#pragma once
// A local HTTP server for tests: 127.0.0.1 on a free port, answering from a background
// thread with whatever the test set up per path.
//
//   testing_support::HttpTestServer server;
//   server.serve("/ads2018/allcomman.xml", "<GameData>...</GameData>", "text/xml");
//   server.serveFile("/img/a.png", fixtureDir / "a.png");
//   server.status("/missing.xml", 404);
//   server.redirect("/old.xml", "/ads2018/allcomman.xml");
//   server.delay("/slow.xml", std::chrono::milliseconds(300), "<games/>");
//   server.hang("/silent.xml");                  // never answers until the server stops
//   server.truncated("/cut.mp4", "half", 1000);  // claims 1000 bytes, sends 4, closes
//   engine::HttpRequestRef req = http.getText(server.url("/ads2018/allcomman.xml"));
//   ... poll frames ...
//   EXPECT_EQ(server.hits("/img/a.png"), 1);
//
// HttpTestServer tls({{dir / "loopback.crt", dir / "loopback.key"}}) serves https instead.
// Unknown paths answer 404. Routes may be changed while the server runs. Link the target
// test_http_server.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

class HttpTestServer {
 public:
  // TLS with this certificate and key (PEM files) when given; plain HTTP otherwise.
  struct Tls {
    std::filesystem::path cert;
    std::filesystem::path key;
  };

  HttpTestServer() : HttpTestServer(std::nullopt) {}
  explicit HttpTestServer(std::optional<Tls> tls) : scheme_(tls ? "https" : "http") {
    if (tls) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
      auto ssl = std::make_unique<httplib::SSLServer>(tls->cert.c_str(), tls->key.c_str());
      if (!ssl->is_valid()) throw std::runtime_error("test server: bad certificate " + tls->cert.string());
      server_ = std::move(ssl);
      // A TLS worker on an idle kept-alive connection waits out its read time-out when the
      // server stops; one request per connection keeps the shutdown quick.
      server_->set_keep_alive_max_count(1);
#else
      throw std::runtime_error("test server: cpp-httplib was built without TLS");
#endif
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    // Enough workers for many requests held open at once (the default pool is small).
    server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      dispatch(req, res);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }

  ~HttpTestServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    // stop() before the accept loop runs would leave it waiting forever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_->stop();
    thread_.join();
  }

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" (or https), the base address to hand to the code under test.
  std::string base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  std::string url(std::string_view path) const { return base() + std::string(path); }

  void serve(std::string path, std::string body, std::string contentType = "text/plain",
             int status = 200) {
    Route r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    r.status = status;
    set(std::move(path), std::move(r));
  }

  // The file is read now; the content type follows the extension unless given.
  void serveFile(std::string path, const std::filesystem::path& file, std::string contentType = {}) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("test server: cannot read " + file.string());
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    serve(std::move(path), std::move(body),
          contentType.empty() ? typeFor(file) : std::move(contentType));
  }

  void status(std::string path, int status, std::string body = {}) {
    serve(std::move(path), std::move(body), "text/plain", status);
  }

  // location may be a path on this server ("/b") or a full address ("ftp://...").
  void redirect(std::string path, std::string location, int status = 302) {
    Route r;
    r.kind = Route::Redirect;
    r.location = location.starts_with("/") ? url(location) : std::move(location);
    r.status = status;
    set(std::move(path), std::move(r));
  }

  // Answers after the delay (or at once when the server stops).
  void delay(std::string path, std::chrono::milliseconds delay, std::string body,
             std::string contentType = "text/plain") {
    Route r;
    r.kind = Route::Delay;
    r.delay = delay;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    set(std::move(path), std::move(r));
  }

  // Accepts the request and never answers while the server runs.
  void hang(std::string path) {
    Route r;
    r.kind = Route::Hang;
    set(std::move(path), std::move(r));
  }

  // Sends a Content-Length of claimedLength, then only `sent`, then closes the connection.
  void truncated(std::string path, std::string sent, std::size_t claimedLength,
                 std::string contentType = "application/octet-stream") {
    Route r;
    r.kind = Route::Truncated;
    r.body = std::move(sent);
    r.claimed = claimedLength;
    r.contentType = std::move(contentType);
    set(std::move(path), std::move(r));
  }

  // The body in chunks without a Content-Length, so only counting bytes can cap it.
  void chunked(std::string path, std::string body, std::string contentType = "text/plain") {
    Route r;
    r.kind = Route::Chunked;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    set(std::move(path), std::move(r));
  }

  void remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_.erase(path);
  }

  // Requests received for the path (the query string is not part of it).
  int hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  int totalHits() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [p, count] : hits_) n += count;
    return n;
  }

 private:
  struct Route {
    enum Kind { Body, Redirect, Delay, Hang, Truncated, Chunked } kind = Body;
    std::string body;
    std::string contentType = "text/plain";
    std::string location;
    std::chrono::milliseconds delay{0};
    std::size_t claimed = 0;
    int status = 200;
  };

  void set(std::string path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[std::move(path)] = std::move(route);
  }

  void dispatch(const httplib::Request& req, httplib::Response& res) {
    Route r;
    {
      std::unique_lock lock(mutex_);
      ++hits_[req.path];
      auto it = routes_.find(req.path);
      if (it == routes_.end()) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      }
      r = it->second;
      if (r.kind == Route::Hang) {
        wake_.wait(lock, [this] { return stopping_; });
        res.status = 503;
        return;
      }
      if (r.kind == Route::Delay) wake_.wait_for(lock, r.delay, [this] { return stopping_; });
    }
    switch (r.kind) {
      case Route::Redirect:
        res.set_redirect(r.location, r.status);
        return;
      case Route::Truncated: {
        auto sent = std::make_shared<std::string>(std::move(r.body));
        res.set_content_provider(r.claimed, r.contentType,
                                 [sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset < sent->size())
                                     sink.write(sent->data() + offset, sent->size() - offset);
                                   return false;  // drop the connection short of the length
                                 });
        return;
      }
      case Route::Chunked: {
        auto body = std::make_shared<std::string>(std::move(r.body));
        res.set_chunked_content_provider(r.contentType,
                                         [body](std::size_t offset, httplib::DataSink& sink) {
                                           constexpr std::size_t piece = 64 * 1024;
                                           if (offset >= body->size()) {
                                             sink.done();
                                             return true;
                                           }
                                           std::size_t n = std::min(piece, body->size() - offset);
                                           return sink.write(body->data() + offset, n);
                                         });
        return;
      }
      default:
        res.status = r.status;
        res.set_content(r.body, r.contentType);
        return;
    }
  }

  static std::string typeFor(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".xml") return "text/xml";
    if (ext == ".json") return "application/json";
    if (ext == ".mp4") return "video/mp4";
    return "application/octet-stream";
  }

  std::string scheme_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace testing_support
