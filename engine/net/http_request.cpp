/*
 * Holds the outcome of an HTTP request, picks time and size limits by request kind, and makes URLs
 * fit for logging. A request starts open and ends once through finish, which cancel also uses.
 * Routines wait on that end through untilDone.
 */
#include <cctype>

#include "engine/net/http.hpp"

namespace engine {

std::chrono::milliseconds HttpSettings::timeoutFor(RequestKind kind) const {
  switch (kind) {
    case RequestKind::Document: return documentTimeout;
    case RequestKind::Picture: return pictureTimeout;
    case RequestKind::Video: return videoTimeout;
  }
  // Reached only by a value outside the enumerators, which gets the document limit.
  return documentTimeout;
}

std::size_t HttpSettings::maxBytesFor(RequestKind kind) const {
  switch (kind) {
    case RequestKind::Document: return maxDocumentBytes;
    case RequestKind::Picture: return maxPictureBytes;
    case RequestKind::Video: return maxVideoBytes;
  }
  return maxDocumentBytes;
}

std::string_view toString(HttpError error) {
  switch (error) {
    case HttpError::None: return "None";
    case HttpError::BadUrl: return "BadUrl";
    case HttpError::NoNetwork: return "NoNetwork";
    case HttpError::Timeout: return "Timeout";
    case HttpError::Network: return "Network";
    case HttpError::Truncated: return "Truncated";
    case HttpError::Status: return "Status";
    case HttpError::TooLarge: return "TooLarge";
    case HttpError::BadPicture: return "BadPicture";
    case HttpError::File: return "File";
    case HttpError::Cancelled: return "Cancelled";
  }
  return "Network";
}

// finalUrl_ copies url_, so url_ must be declared first: members initialise in declaration order.
HttpRequest::HttpRequest(RequestKind kind, std::string url)
    : kind_(kind), url_(std::move(url)), finalUrl_(url_) {}

// A view into body_, not a copy: it dangles once body_ reallocates or the request dies.
std::span<const std::uint8_t> HttpRequest::bytes() const {
  return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

void HttpRequest::cancel() {
  if (!done_) finish(HttpError::Cancelled, "cancelled");
}

// The first outcome wins: later calls change nothing, so a late cancel can't overwrite a result.
void HttpRequest::finish(HttpError error, std::string errorText) {
  if (done_) return;
  error_ = error;
  errorText_ = error == HttpError::None ? std::string() : std::move(errorText);
  done_ = true;
}

WaitUntil untilDone(HttpRequestRef request) {
  // The lambda holds its own handle while waiting; a null handle counts as done.
  return WaitUntil{[r = std::move(request)] { return !r || r->done(); }};
}

std::string redactUrl(std::string_view url) {
  std::string out(url);
  const auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    const auto hostStart = scheme + 3;
    const auto hostEnd = out.find_first_of("/?#", hostStart);
    // Searching back from the host's end finds the last '@' before the path: "me:pw@host/a@b"
    // becomes "host/a@b". Cutting to length first could lose that '@' and leave the password.
    const auto at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) out.erase(hostStart, at + 1 - hostStart);
  }
  // Addresses come from downloaded documents: keep a log line one short line.
  constexpr std::size_t maxLogged = 300;
  if (out.size() > maxLogged) out = out.substr(0, maxLogged) + "...";
  for (char& c : out) {
    // The cast matters: iscntrl is undefined for negative char values.
    if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
  }
  return out;
}

}  // namespace engine
