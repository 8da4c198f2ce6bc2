#pragma once
// Asynchronous HTTP GET on libcurl's multi interface. The module polls every transfer once
// per frame (at input sampling) without waiting, so a slow or silent server never holds a
// frame. Only http and https are requested; TLS peers are always verified. Any status
// outside 200-299 is an error (a 3xx ends a request only when it could not be followed).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/image_worker.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/texture.hpp"

namespace engine {

// What is fetched decides the total time-out and the size cap.
enum class RequestKind { Document, Picture, Video };

// Defaults for a phone on a bad network: patient connects, a firm cap on every transfer,
// and an abort when a transfer stalls.
struct HttpSettings {
  std::chrono::milliseconds connectTimeout{15'000};
  std::chrono::milliseconds documentTimeout{60'000};
  std::chrono::milliseconds pictureTimeout{60'000};
  std::chrono::milliseconds videoTimeout{600'000};
  // A transfer slower than lowSpeedBytesPerSecond for lowSpeedSeconds is aborted
  // (Timeout). 0 bytes per second switches this off.
  long lowSpeedBytesPerSecond = 256;
  long lowSpeedSeconds = 30;
  // Bodies above these fail with TooLarge (Content-Length checked up front, bytes counted
  // as they arrive, after decompression).
  std::size_t maxDocumentBytes = 2u << 20;
  std::size_t maxPictureBytes = 8u << 20;
  std::size_t maxVideoBytes = 100u << 20;
  // Decoded pictures above this many pixels fail with BadPicture (16 MB of RGBA; a
  // promotion picture is screen-sized).
  std::size_t maxPicturePixels = 2048u * 2048u;
  int maxRedirects = 5;       // only to http and https
  int maxInFlight = 8;        // further requests wait in order
  std::string userAgent = "trainsim/1";
  std::string caBundle;       // empty: the system's certificate store

  std::chrono::milliseconds timeoutFor(RequestKind kind) const;
  std::size_t maxBytesFor(RequestKind kind) const;
};

enum class HttpError {
  None,
  BadUrl,       // not an http or https address (refused before any traffic)
  NoNetwork,    // reachability forced off
  Timeout,      // connect, total or low-speed time-out
  Network,      // resolve, connect, TLS, reset, too many redirects...
  Truncated,    // the connection closed before the body was complete
  Status,       // an HTTP status outside 200-299 (404, 500...)
  TooLarge,     // over the size cap of its kind
  BadPicture,   // the body is not a picture we can decode (or too many pixels)
  File,         // the download could not be written or renamed into place
  Cancelled,    // cancel(), every handle dropped, or the module shut down
};

std::string_view toString(HttpError error);

class HttpRequest {
 public:
  HttpRequest(RequestKind kind, std::string url);

  RequestKind kind() const { return kind_; }
  const std::string& url() const { return url_; }

  bool done() const { return done_; }
  // Done with no error (a 2xx status and, for pictures, a decoded texture).
  bool ok() const { return done_ && error_ == HttpError::None; }
  HttpError error() const { return error_; }
  // Human-readable reason; empty when ok.
  const std::string& errorText() const { return errorText_; }
  // The last HTTP status received (0 when none arrived).
  long status() const { return status_; }
  // The address after redirects (the requested one when none were followed).
  const std::string& finalUrl() const { return finalUrl_; }

  // The body as received (also kept for errors, e.g. a 404 page). Empty for downloads.
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> bytes() const;
  // Picture requests: the decoded picture, null until done or on failure.
  const TextureRef& texture() const { return texture_; }
  // Downloads: the target path, which exists only when ok().
  const std::filesystem::path& file() const { return file_; }
  // Body bytes received, once done.
  std::size_t bytesReceived() const { return bytesReceived_; }

  // Ends the request now as Cancelled (no log line); the transfer stops at the next poll.
  // Does nothing once done.
  void cancel();

 private:
  friend class Http;
  void finish(HttpError error, std::string errorText);
  void setStatus(long status) { status_ = status; }
  void setFinalUrl(std::string url) { finalUrl_ = std::move(url); }
  void setBody(std::string body) { body_ = std::move(body); }
  void setTexture(TextureRef texture) { texture_ = std::move(texture); }
  void setFile(std::filesystem::path file) { file_ = std::move(file); }
  void setBytesReceived(std::size_t n) { bytesReceived_ = n; }

  RequestKind kind_;
  std::string url_;
  std::string finalUrl_;
  std::string body_;
  std::string errorText_;
  TextureRef texture_;
  std::filesystem::path file_;
  std::size_t bytesReceived_ = 0;
  long status_ = 0;
  HttpError error_ = HttpError::None;
  bool done_ = false;
};

using HttpRequestRef = std::shared_ptr<HttpRequest>;

// co_await engine::untilDone(req): resumes the routine in the frame the request ends.
WaitUntil untilDone(HttpRequestRef request);

class Http : public EngineModule {
 public:
  explicit Http(HttpSettings settings = {});
  ~Http() override;  // ends every request still open as Cancelled
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  const HttpSettings& settings() const { return settings_; }
  // Applies to requests started afterwards.
  void setSettings(HttpSettings settings) { settings_ = std::move(settings); }

  // Each returns at once; a refused address (or no network) gives a request that is
  // already done with its error, and the failure is logged like any other.
  HttpRequestRef getText(std::string url);                           // Document
  HttpRequestRef getPicture(std::string url);                        // Picture, decoded
  HttpRequestRef getBytes(std::string url, RequestKind kind = RequestKind::Video);
  // Streams into "<target>.part" next to the target and renames it onto the target only
  // when the whole body arrived with a 2xx status; on any failure the partial file
  // is deleted and an existing target is left as it was.
  HttpRequestRef download(std::string url, std::filesystem::path target,
                          RequestKind kind = RequestKind::Video);

  // One non-blocking round: moves data, ends finished requests, starts queued ones and
  // drops abandoned ones. The frame calls it at input sampling; tests may call it directly.
  // A received picture is decoded on a worker thread; its request ends in the first poll
  // after the texture is finished.
  void poll();

  // Requests started and not yet ended (transferring, waiting for a slot, or decoding).
  std::size_t inFlight() const;
  std::size_t waiting() const;

  void sampleInput(Engine&) override { poll(); }
  void shutdown(Engine&) override { cancelAll(); }
  void cancelAll();

  struct Transfer;  // one curl easy handle and what it writes into

 private:
  HttpRequestRef start(RequestKind kind, std::string url, std::filesystem::path target);
  void launch(std::unique_ptr<Transfer> transfer);
  void complete(Transfer& transfer, int curlCode);
  void release(Transfer& transfer);
  void collectDecodedPictures();

  struct Decode {
    std::weak_ptr<HttpRequest> request;
    PictureWorker::JobRef job;
  };

  HttpSettings settings_;
  void* multi_ = nullptr;  // CURLM*, kept out of this header
  std::vector<std::unique_ptr<Transfer>> running_;
  std::vector<std::unique_ptr<Transfer>> queued_;
  std::vector<Decode> decoding_;
  PictureWorker pictures_;  // last: its thread is joined before the rest goes
};

// The HTTP module of the running engine; null when none is installed.
Http* httpOrNull();
Http& installHttp(Engine& engine, HttpSettings settings = {});

// The address with any "user:password@" part removed, for log lines.
std::string redactUrl(std::string_view url);

}  // namespace engine
