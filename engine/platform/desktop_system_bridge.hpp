#pragma once
// The desktop's system bridge: links go to the system's opener through SDL (which starts
// it directly, never through a shell), and closing the program ends the run cleanly.
#include "engine/platform/system_bridge.hpp"

namespace engine {

class DesktopSystemBridge : public SystemBridge {
 public:
  explicit DesktopSystemBridge(Engine& engine) : engine_(engine) {}
  void closeApplication() override;
  void keepScreenOn() override;

  // A desktop has no store app: store pages open on the store's web site instead.
  static std::string desktopAddress(const std::string& url);

 protected:
  bool handOver(const std::string& url) override;

 private:
  Engine& engine_;
};

}  // namespace engine
