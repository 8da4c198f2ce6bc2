/*
 * Runs GET requests on one curl multi handle, driven by poll() without waiting. start() pairs a
 * shared HttpRequest with a private Transfer, which is launched into running_ or, when the slots
 * are full, put in queued_. poll() settles decoded pictures, drops abandoned transfers, fills free
 * slots, moves data and passes ended transfers to complete() and then release(). Pictures take one
 * more step, through decoding_ and a worker. A Transfer holds its request weakly, so dropping the
 * handles is enough to stop it.
 */
#include "engine/net/http.hpp"

#include <curl/curl.h>
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "engine/core/image.hpp"
#include "engine/core/log.hpp"
#include "engine/net/reachability.hpp"

namespace engine {

// Lives behind a unique_ptr because curl keeps pointers to it and to errorBuffer, so its address
// must not change when the lists move. It has no destructor that frees easy or file: release()
// must run before it goes.
struct Http::Transfer {
  std::weak_ptr<HttpRequest> request;
  RequestKind kind = RequestKind::Document;
  std::string url;
  CURL* easy = nullptr;
  std::string body;
  std::size_t received = 0;
  std::size_t cap = 0;
  bool overCap = false;
  std::filesystem::path target;  // downloads only
  std::filesystem::path part;
  std::FILE* file = nullptr;
  bool fileFailed = false;
  // Stays empty unless curl writes a reason; complete() then falls back to curl's general text for
  // the code.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // True when every handle was dropped, or when the request ended early, as cancel() does.
  bool abandoned() const {
    auto r = request.lock();
    return !r || r->done();
  }
};

namespace {

CURLM* asMulti(void* p) { return static_cast<CURLM*>(p); }

void ensureCurlGlobal() {
  static std::once_flag once;
  // curl's global setup has to come before any other curl call, and only once however many Http
  // objects are made.
  std::call_once(once, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // With CURLOPT_NOSIGNAL curl leaves SIGPIPE to us: a server hanging up during a TLS
    // write must not end the game. Ignored once here rather than by curl around every
    // call, which costs two system calls per transfer per frame.
    struct sigaction current {};
    // Only the default action is replaced, so a handler installed earlier stays in force.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
      std::signal(SIGPIPE, SIG_IGN);
    }
  });
}

bool isHttpUrl(std::string_view url) {
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      const char c = url[i];
      const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (lower != prefix[i]) return false;
    }
    return true;
  };
  return startsWithNoCase("http://") || startsWithNoCase("https://");
}

// Called by curl from within curl_multi_perform(). Returning anything but n makes curl abort, so
// the flags set here tell complete() the real cause.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Http::Transfer*>(user);
  const std::size_t n = size * count;
  // Compares with the room left, so the sum cannot overflow nor the difference wrap. With a cap of
  // 100 and 90 received, 10 more bytes pass and 11 are refused whole.
  if (n > t.cap - std::min(t.cap, t.received)) {
    t.overCap = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  if (t.file) {
    if (std::fwrite(data, 1, n, t.file) != n) {
      t.fileFailed = true;
      return 0;
    }
  } else {
    t.body.append(data, n);
  }
  t.received += n;
  return n;
}

// An empty path means there is no partial file, or it was already renamed. The error_code form
// keeps a missing file from throwing.
void removePart(const std::filesystem::path& part) {
  if (part.empty()) return;
  std::error_code ec;
  std::filesystem::remove(part, ec);
}

void logFailure(const HttpRequest& request) {
  // Addresses come from remote documents: a control character must not break the line.
  log::warn("http: GET ", log::printable(redactUrl(request.url())), " failed: ", log::printable(request.errorText()));
}

}  // namespace

Http::Http(HttpSettings settings) : settings_(std::move(settings)) {
  ensureCurlGlobal();
  multi_ = curl_multi_init();
}

// The easy handles must leave the multi handle before it is cleaned up, hence cancelAll() first.
Http::~Http() {
  cancelAll();
  if (multi_) curl_multi_cleanup(asMulti(multi_));
}

HttpRequestRef Http::getText(std::string url) { return start(RequestKind::Document, std::move(url), {}); }
HttpRequestRef Http::getPicture(std::string url) { return start(RequestKind::Picture, std::move(url), {}); }
// With kind Picture the body is decoded too, as complete() looks only at the kind and the target.
HttpRequestRef Http::getBytes(std::string url, RequestKind kind) { return start(kind, std::move(url), {}); }
HttpRequestRef Http::download(std::string url, std::filesystem::path target, RequestKind kind) {
  // Later steps tell a download by its non-empty target; without this check an empty one would be
  // fetched into memory instead.
  if (target.empty()) {
    auto request = std::make_shared<HttpRequest>(kind, std::move(url));
    request->finish(HttpError::File, "no target file given");
    logFailure(*request);
    return request;
  }
  return start(kind, std::move(url), std::move(target));
}

HttpRequestRef Http::start(RequestKind kind, std::string url, std::filesystem::path target) {
  auto request = std::make_shared<HttpRequest>(kind, url);
  request->setFile(target);
  if (!isHttpUrl(url)) {
    request->finish(HttpError::BadUrl, "only http and https addresses are requested");
    logFailure(*request);
    return request;
  }
  if (forcedReachability() == false) {
    request->finish(HttpError::NoNetwork, "no network");
    logFailure(*request);
    return request;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->request = request;
  transfer->kind = kind;
  // Moved only now: the request took its own copy and the scheme check above still needed the
  // text.
  transfer->url = std::move(url);
  transfer->target = std::move(target);
  if (running_.size() < static_cast<std::size_t>(std::max(1, settings_.maxInFlight))) {
    launch(std::move(transfer));
  } else {
    queued_.push_back(std::move(transfer));
  }
  return request;
}

// Takes ownership: on each early return the transfer is destroyed, and only a started one reaches
// running_. A request cancelled while queued ends here before any traffic.
void Http::launch(std::unique_ptr<Transfer> transfer) {
  Transfer& t = *transfer;
  auto request = t.request.lock();
  if (!request || request->done()) return;
  if (!multi_) {
    request->finish(HttpError::Network, "curl is not available");
    logFailure(*request);
    return;
  }

  t.cap = settings_.maxBytesFor(t.kind);
  if (!t.target.empty()) {
    t.part = t.target;
    t.part += ".part";
    t.file = std::fopen(t.part.c_str(), "wb");
    if (!t.file) {
      request->finish(HttpError::File, "cannot write " + t.part.string());
      logFailure(*request);
      return;
    }
  }

  t.easy = curl_easy_init();
  if (!t.easy) {
    // The partial file is already open at this point, so it has to be closed and deleted.
    release(t);
    request->finish(HttpError::Network, "cannot create a transfer");
    logFailure(*request);
    return;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
  // onData gets this pointer back as its user argument.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Dropping a transfer whose name lookup hangs (a dead name server) must not wait for the
  // resolver thread: not in a frame, and not at exit. The thread finishes on its own.
  curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same schemes, since isHttpUrl() only sees the first address.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With 0 redirects a 3xx is not followed and ends as a Status error.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, settings_.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, settings_.maxRedirects)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings_.caBundle.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caBundle.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connectTimeout.count()));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeoutFor(t.kind).count()));
  // With the defaults, a transfer under 256 bytes per second for 30 seconds ends as a curl
  // time-out, which complete() reports as Timeout.
  if (settings_.lowSpeedBytesPerSecond > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings_.lowSpeedBytesPerSecond);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.lowSpeedSeconds);
  }
  // Refuses a Content-Length over the cap before any body arrives; onData counts the rest.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.cap));
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.userAgent.c_str());

  if (curl_multi_add_handle(asMulti(multi_), e) != CURLM_OK) {
    release(t);
    request->finish(HttpError::Network, "cannot start the transfer");
    logFailure(*request);
    return;
  }
  running_.push_back(std::move(transfer));
}

void Http::collectDecodedPictures() {
  // Returning true drops the entry; a job still working stays for a later poll.
  std::erase_if(decoding_, [](Decode& d) {
    auto request = d.request.lock();
    if (!request || request->done()) {
      d.job->cancel();
      return true;
    }
    if (!d.job->done()) return false;
    DecodedPicture& picture = d.job->result;
    // Body and texture are set before finish(), so whoever sees the request done also finds its
    // results. Status and final address were already stored by complete().
    request->setBody(std::move(d.job->bytes));
    if (picture.texture) {
      request->setTexture(std::move(picture.texture));
      request->finish(HttpError::None, {});
    } else {
      request->finish(HttpError::BadPicture, std::move(picture.error));
      logFailure(*request);
    }
    return true;
  });
}

void Http::poll() {
  // Runs before the transfers, so a picture submitted further down ends in a later poll at the
  // earliest.
  collectDecodedPictures();
  // Requests nobody waits for any more stop here, and their partial files go.
  for (auto it = running_.begin(); it != running_.end();) {
    if ((*it)->abandoned()) {
      release(**it);
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  // At least one slot, so a setting of 0 cannot stall the queue, and a negative one cannot become
  // a huge unsigned number.
  const auto cap = static_cast<std::size_t>(std::max(1, settings_.maxInFlight));
  // A launch that fails adds nothing to running_, so the loop goes straight on to the next queued
  // transfer.
  while (!queued_.empty() && running_.size() < cap) {
    auto next = std::move(queued_.front());
    queued_.erase(queued_.begin());
    launch(std::move(next));
  }
  if (running_.empty() || !multi_) return;

  int stillRunning = 0;
  curl_multi_perform(asMulti(multi_), &stillRunning);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(asMulti(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    // Result and handle are copied out first: the message is no longer valid once release()
    // removes the handle.
    const int code = static_cast<int>(msg->data.result);
    CURL* easy = msg->easy_handle;
    auto it = std::find_if(running_.begin(), running_.end(), [&](const auto& p) { return p->easy == easy; });
    if (it == running_.end()) continue;
    // complete() needs the live easy handle and may rename the partial file; release() then frees
    // the handle and deletes whatever part is left.
    complete(**it, code);
    release(**it);
    running_.erase(it);
  }
}

void Http::complete(Transfer& t, int curlCode) {
  auto request = t.request.lock();
  if (!request || request->done()) return;

  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  char* effective = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
  request->setStatus(status);
  if (effective) request->setFinalUrl(effective);
  request->setBytesReceived(t.received);

  const auto code = static_cast<CURLcode>(curlCode);
  const std::string curlText = t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(code);
  HttpError error = HttpError::None;
  std::string text;
  // The two flags come before the curl codes, because both aborts arrive as CURLE_WRITE_ERROR and
  // would otherwise be reported as Network.
  if (t.overCap || code == CURLE_FILESIZE_EXCEEDED) {
    error = HttpError::TooLarge;
    text = "body over the cap of " + std::to_string(t.cap) + " bytes";
  } else if (t.fileFailed) {
    error = HttpError::File;
    text = "cannot write " + t.part.string();
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    error = HttpError::Timeout;
    text = curlText;
  } else if (code == CURLE_PARTIAL_FILE) {
    error = HttpError::Truncated;
    text = curlText;
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
    error = HttpError::BadUrl;
    text = curlText;
  } else if (code != CURLE_OK) {
    error = HttpError::Network;
    text = curlText;
  } else if (status < 200 || status > 299) {
    // A 3xx that ends here had no usable Location: the body is not the resource either.
    error = HttpError::Status;
    text = "HTTP " + std::to_string(status);
  }

  if (t.file) {
    // Closing flushes buffered bytes, so a full disk may show only here. The pointer is cleared so
    // that release() does not close the file twice.
    const bool closed = std::fclose(t.file) == 0;
    t.file = nullptr;
    if (error == HttpError::None && !closed) {
      error = HttpError::File;
      text = "cannot write " + t.part.string();
    }
    if (error == HttpError::None) {
      std::error_code ec;
      // Done only after a clean close, so the target never receives a body known to be incomplete.
      // If it fails, part keeps its path and release() deletes the file.
      std::filesystem::rename(t.part, t.target, ec);
      if (ec) {
        error = HttpError::File;
        text = "cannot rename into " + t.target.string() + ": " + ec.message();
      } else {
        t.part.clear();  // nothing left to remove
      }
    }
  }

  // A picture that is downloaded to a file is stored as it came and not decoded.
  if (error == HttpError::None && t.kind == RequestKind::Picture && t.target.empty()) {
    // Only the two formats we decode reach the decoder; the rest is refused here.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(t.body.data()),
                                              t.body.size());
    if (sniffPicture(bytes) == PictureFormat::Unknown) {
      error = HttpError::BadPicture;
      text = "neither a PNG nor a JPEG";
    } else {
      // The request stays open and collectDecodedPictures() ends it. The body goes to the job and
      // comes back from there. The transfer's slot is freed meanwhile, so decoding does not count
      // against maxInFlight.
      decoding_.push_back({request, pictures_.submit(std::move(t.body), redactUrl(t.url), settings_.maxPicturePixels)});
      return;
    }
  }

  request->setBody(std::move(t.body));
  request->finish(error, std::move(text));
  if (error != HttpError::None) logFailure(*request);
}

// Can be called at any stage and more than once, as each resource is cleared after it is freed.
// The handle leaves the multi handle before its cleanup, as curl requires.
void Http::release(Transfer& t) {
  if (t.easy) {
    if (multi_) curl_multi_remove_handle(asMulti(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.file) {
    std::fclose(t.file);
    t.file = nullptr;
  }
  removePart(t.part);
  t.part.clear();
}

// Leaves all three lists empty, so the destructor can call it again after shutdown(). Queued
// transfers have no handle or file yet, and release() finds nothing to free.
void Http::cancelAll() {
  auto endAll = [this](std::vector<std::unique_ptr<Transfer>>& list) {
    for (auto& t : list) {
      if (auto r = t->request.lock()) r->finish(HttpError::Cancelled, "http shut down");
      release(*t);
    }
    list.clear();
  };
  endAll(running_);
  endAll(queued_);
  for (Decode& d : decoding_) {
    d.job->cancel();
    if (auto r = d.request.lock()) r->finish(HttpError::Cancelled, "http shut down");
  }
  decoding_.clear();
}

std::size_t Http::inFlight() const { return running_.size() + queued_.size() + decoding_.size(); }
std::size_t Http::waiting() const { return queued_.size(); }

// Null both when no engine is current and when the engine has no Http module.
Http* httpOrNull() {
  Engine* engine = Engine::currentOrNull();
  return engine ? engine->service<Http>() : nullptr;
}

Http& installHttp(Engine& engine, HttpSettings settings) {
  return engine.install(std::make_unique<Http>(std::move(settings)));
}

}  // namespace engine
