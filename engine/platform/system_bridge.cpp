/*
 * Checks links, records them and passes them to the platform's opener. The free openLink() finds
 * the running engine's bridge and calls SystemBridge::openLink, which refuses what isOpenableLink
 * rejects before the backend's handOver sees it. installSystemBridge must have run first, or a
 * link is logged and refused.
 */
#include "engine/platform/system_bridge.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/log.hpp"

namespace engine {
namespace {

// The bridge lives as an engine module so that it goes away with the engine.
class BridgeHolder : public EngineModule {
 public:
  explicit BridgeHolder(std::unique_ptr<SystemBridge> owned) : bridge(std::move(owned)) {}
  std::unique_ptr<SystemBridge> bridge;
};

}  // namespace

bool isOpenableLink(std::string_view url) {
  const std::size_t mark = url.find("://");
  if (mark == std::string_view::npos || mark + 3 >= url.size()) return false;
  std::string scheme(url.substr(0, mark));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "market" && scheme != "https" && scheme != "http") return false;
  // Control characters never reach an opener.
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool SystemBridge::openLink(std::string_view url) {
  const std::string address(url);
  if (!isOpenableLink(address)) {
    log::warn("open link refused (only market://, https:// and http:// are opened): \"", address, "\"");
    return false;
  }
  log::info("open link: ", address);
  // Recorded before the hand-over, so opened_ and the trace also hold links the system then fails
  // to open.
  opened_.push_back(address);
  if (handOver(address)) return true;
  log::warn("open link: the system could not open ", address);
  return false;
}

void SystemBridge::traceInto(Trace& trace) {
  // The callback captures this, so the bridge must stay at its address while the traced value is
  // registered.
  traced_ = TracedValue(trace, "linkOpened", [this]() -> TraceValue {
    return opened_.empty() ? std::string() : opened_.back();
  });
}

void HeadlessSystemBridge::closeApplication() {
  log::info("close application: the run ends");
  engine_.requestQuit();
}

SystemBridge* systemBridge() {
  Engine* e = Engine::currentOrNull();
  return e ? e->service<SystemBridge>() : nullptr;
}

SystemBridge& installSystemBridge(Engine& engine, std::unique_ptr<SystemBridge> bridge) {
  // Taken before the move; the object itself stays put when its unique_ptr changes hands, so ref
  // stays valid.
  SystemBridge& ref = *bridge;
  engine.install(std::make_unique<BridgeHolder>(std::move(bridge)));
  engine.provide<SystemBridge>(&ref);
  ref.traceInto(engine.trace());
  return ref;
}

bool openLink(std::string_view url) {
  if (SystemBridge* bridge = systemBridge()) return bridge->openLink(url);
  log::warn("open link: no system bridge in this run; not opened: ", std::string(url));
  return false;
}

}  // namespace engine
