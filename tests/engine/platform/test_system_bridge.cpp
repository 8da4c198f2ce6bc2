// Links leave the game only with the schemes it uses, and every one is recorded.
#include <gtest/gtest.h>

#include "engine/core/core.hpp"
#include "engine/platform/platform.hpp"

TEST(SystemBridge, OnlyStoreAndWebLinksAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"market://details?id=net.example.trainsim", true},
      {"http://www.example.net/plain", true},
      {"HTTPS://www.example.net/loud", true},
      {"https://www.example.net/a\nb", false},
      {"https://www.example.net/trainsim/terms", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"; rm -rf ~", false},
      {"", false},
  };
  engine::Engine e;
  auto& bridge = engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e));
  engine::LogCapture log;
  // Grows only with accepted links, so the size check in the loop also shows that a refused link
  // leaves no record.
  std::size_t expected = 0;
  for (const Case& c : cases) {
    // openLink() takes no engine; it reaches the bridge installed above.
    EXPECT_EQ(engine::openLink(c.url), c.opened) << c.url;
    if (c.opened) ++expected;
    EXPECT_EQ(bridge.openedLinks().size(), expected) << c.url;
  }
  EXPECT_TRUE(log.contains("open link: https://www.example.net/trainsim/terms"));
  EXPECT_TRUE(log.contains("refused"));
  // The newest link is in the trace for tests that read it.
  bool traced = false;
  // The terms page is the last link accepted, and the refused ones after it must not replace it in
  // the trace.
  for (const auto& [name, value] : e.trace().sample())
    if (name == "linkOpened") traced = std::get<std::string>(value) == "https://www.example.net/trainsim/terms";
  EXPECT_TRUE(traced);
}

// Closing only asks the engine to quit. On the desktop a market address becomes the store's web
// page with the same id, while a web address passes through unchanged.
TEST(SystemBridge, ClosingTheProgramEndsTheRunAndDesktopStorePagesGoToTheWeb) {
  engine::Engine e;
  engine::installSystemBridge(e, std::make_unique<engine::HeadlessSystemBridge>(e)).closeApplication();
  EXPECT_TRUE(e.quitRequested());
  EXPECT_EQ(engine::DesktopSystemBridge::desktopAddress("market://details?id=a.b"),
            "https://play.google.com/store/apps/details?id=a.b");
  EXPECT_EQ(engine::DesktopSystemBridge::desktopAddress("https://x.example/y"), "https://x.example/y");
}
