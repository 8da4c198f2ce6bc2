#include "engine/platform/system_bridge.hpp"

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
  for (std::string_view scheme : {std::string_view("market://"), std::string_view("https://")})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

bool SystemBridge::openLink(std::string_view url) {
  const std::string address(url);
  if (!isOpenableLink(address)) {
    log::warn("open link refused (only market:// and https:// are opened): \"", address, "\"");
    return false;
  }
  log::info("open link: ", address);
  opened_.push_back(address);
  if (handOver(address)) return true;
  log::warn("open link: the system could not open ", address);
  return false;
}

void SystemBridge::traceInto(Trace& trace) {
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
