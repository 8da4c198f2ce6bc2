#include "game/ads/video_cache.hpp"

#include <set>
#include <system_error>

#include "engine/core/log.hpp"
#include "engine/net/net.hpp"
#include "engine/store/store_module.hpp"
#include "game/ads/remote_config.hpp"
#include "game/ads/value_parsing.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::ads {
namespace {

bool isFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// Paths with a download under way: two slots naming one file must not write it together.
std::set<std::string>& downloadsUnderWay() {
  static std::set<std::string> paths;
  return paths;
}

// Lives in the routine's frame, so a routine ended early still lets go of its path.
struct DownloadClaim {
  std::string path;
  explicit DownloadClaim(std::string p) : path(std::move(p)) { downloadsUnderWay().insert(path); }
  ~DownloadClaim() { downloadsUnderWay().erase(path); }
  DownloadClaim(const DownloadClaim&) = delete;
  DownloadClaim& operator=(const DownloadClaim&) = delete;
};

void removeFile(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::remove(p, ec);
  if (ec) engine::log::warn("cannot delete ", p.string(), ": ", ec.message());
}

}  // namespace

std::string videoKey(VideoKind kind, int k) {
  return kind == VideoKind::Mini ? game::keys::miniGameVideoFileName(k) : game::keys::gameVideoFileName(k);
}

bool applyVideoFileName(VideoKind kind, int k, std::string_view baseName) {
  const std::string newName = std::string(baseName) + ".MP4";
  // Checked as it will be stored: a name that fits only without its extension would be
  // kept but never fetched.
  if (!isPlainBaseName(newName)) {
    engine::log::warn("video slot ", k, ": file name \"", engine::log::printable(baseName.substr(0, 40)),
                      baseName.size() > 40 ? "..." : "", "\" is not a plain base name of at most ",
                      maxVideoBaseNameLength - 4, " characters; slot skipped");
    return false;
  }
  const std::string key = videoKey(kind, k);
  engine::PrefsStore& store = engine::prefs();
  const std::string oldName = store.getString(key);
  store.setString(key, newName);
  const std::filesystem::path& dir = RemoteConfig::current().dataDir;
  if (!oldName.empty() && oldName != newName) {
    // A stored name is checked too: the store outlives any one document.
    if (isPlainBaseName(oldName) && isFile(dir / oldName)) {
      engine::log::info("*********************************** delete file");
      removeFile(dir / oldName);
    }
  } else if (oldName.empty() && isFile(dir / newName)) {
    // Unknown origin: fetch it afresh rather than trust it.
    removeFile(dir / newName);
  }
  return true;
}

std::optional<std::filesystem::path> cachedVideoPath(VideoKind kind, int k) {
  const std::string name = engine::prefs().getString(videoKey(kind, k));
  if (!isPlainBaseName(name)) return std::nullopt;
  return RemoteConfig::current().dataDir / name;
}

engine::Routine fetchVideo(VideoKind kind, int k, std::string url, bool* present) {
  *present = false;
  std::optional<std::filesystem::path> path = cachedVideoPath(kind, k);
  if (!path) {
    engine::log::warn("video slot ", k, " has no usable file name; not fetched");
    co_return;
  }
  if (isFile(*path)) {
    engine::log::info("---------------------------------- file already exist");
    *present = true;
    co_return;
  }
  const std::string claimed = path->string();
  if (downloadsUnderWay().contains(claimed)) {
    // A named awaiter: GCC 12 destroys a lambda temporary inside co_await twice.
    engine::WaitUntil otherDownloadEnded{[claimed] { return !downloadsUnderWay().contains(claimed); }};
    co_await otherDownloadEnded;
    *present = isFile(*path);
    co_return;
  }
  engine::Http* http = engine::httpOrNull();
  if (!http) {
    engine::log::warn("no HTTP module: video slot ", k, " not fetched");
    co_return;
  }
  DownloadClaim claim(claimed);
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  engine::HttpRequestRef req = http->download(url, *path, engine::RequestKind::Video);
  co_await engine::untilDone(req);
  if (req->ok()) {
    *present = true;
  } else {
    engine::log::warn("****************** Video download error");
  }
}

}  // namespace game::ads
