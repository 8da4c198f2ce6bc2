#pragma once
// What the game asks of the system it runs on: open a store or web page, and leave.
// One backend per platform (desktop, Android, headless), chosen by the runner at start.
// The engine's half keeps the rules every backend shares: only the link schemes the game
// uses are ever handed on, and every link asked for is logged and traced.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/trace.hpp"

namespace engine {

// "market://" store pages and "https://" or "http://" pages (the scheme in any case, no
// control characters); nothing else leaves the game.
bool isOpenableLink(std::string_view url);

class SystemBridge {
 public:
  virtual ~SystemBridge() = default;

  // Hands the address to the system's opener. A link of another scheme is refused with
  // a log line; false when refused or when the system could not take it.
  bool openLink(std::string_view url);
  // Sends the program to the back and ends it (Android: moveTaskToBack(true), then
  // finish()). Throws std::runtime_error when the platform refuses.
  virtual void closeApplication() = 0;
  // Keeps the display from dimming or sleeping while the program runs.
  virtual void keepScreenOn() {}

  // The links handed on in this run, oldest first.
  const std::vector<std::string>& openedLinks() const { return opened_; }
  // Registers "linkOpened" (the newest link) with the run's trace.
  void traceInto(Trace& trace);

 protected:
  virtual bool handOver(const std::string& url) = 0;

 private:
  std::vector<std::string> opened_;
  TracedValue traced_;
};

// Headless runs and tests: links are only recorded; closing asks the engine to quit.
class HeadlessSystemBridge : public SystemBridge {
 public:
  explicit HeadlessSystemBridge(Engine& engine) : engine_(engine) {}
  void closeApplication() override;

 protected:
  bool handOver(const std::string&) override { return true; }

 private:
  Engine& engine_;
};

// The bridge of the running engine, or null when none is installed.
SystemBridge* systemBridge();
// Installs the bridge as the engine's service; the engine keeps it for the run.
SystemBridge& installSystemBridge(Engine& engine, std::unique_ptr<SystemBridge> bridge);
// Opens the link through the running engine's bridge; logged and false without one.
bool openLink(std::string_view url);

}  // namespace engine
