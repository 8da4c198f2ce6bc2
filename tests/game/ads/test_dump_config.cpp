// The runner fetches the remote documents from --config-base and prints the settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/ads/ads_test_support.hpp"
#include "tests/scenarios/run_trainsim.hpp"

namespace {

// Runs the game's runner headless and checks the JSON that --dump-config prints to its output,
// with log lines looked up in the error stream. A local HTTP server plays the remote hosts and
// counts requests, so the tests can tell what was fetched as well as what was set. Each run writes
// to a data folder made for its test and removed at the end; a fatal check that fails returns
// early and leaves the folder behind.
TEST(DumpConfig, PrintsWhatTheDocumentsSetFromTheConfiguredServer) {
  testing_support::HttpTestServer server;
  const std::string base = server.base();
  server.serve("/location.json", R"({"country":"Norway"})", "application/json");
  // The fixtures carry a placeholder for the host, since the server's address is known only once
  // it runs.
  server.serve("/ads2018/allcomman.xml", ads_test::replaceAll(ads_test::fixture("common_full.xml"), "VIDEOBASE", base),
               "text/xml");
  server.serve("/ads2018/Driving.xml", ads_test::replaceAll(ads_test::fixture("menu_ads.xml"), "IMGBASE", base),
               "text/xml");
  server.serve("/img/a.png", ads_test::fixture("pixel.png"), "image/png");
  // The body is plain text, not a real clip; the test only checks that the same bytes arrive in
  // the data folder.
  server.serve("/media/m1.mp4", "mini", "video/mp4");

  const auto dir = scenario::freshDir("dump-config");
  const auto r = scenario::runTrainsim(
      "--headless --config-base " + base + " --max-seconds 10 --dump-config --data-dir " + dir.string(), dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With exceptions turned off, bad output gives a discarded value. The next check then fails and
  // shows what was printed.
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << r.out;
  EXPECT_EQ(j["IsXmlDataLoaded"], true) << r.err;
  EXPECT_EQ(j["RotationAdsList"], nlohmann::json::array({2, 4, 3, 5}));
  EXPECT_EQ(j["AdInPages"], nlohmann::json::array({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(j["VideoNetworkGameId"], "common-game-id");
  EXPECT_EQ(j["MgLink"], "market://search?q=pub:common");
  EXPECT_EQ(j["MgImgLinkList"].size(), 3u);
  EXPECT_EQ(j["MiniGameAdsDownloadedIndexList"], nlohmann::json::array({0}));
  // The picture's width can be known only if it was downloaded and decoded, not just listed.
  EXPECT_EQ(j["MenuAdTextures"][0]["width"], 2);
  // The server has no such document, yet the run must have asked for it, and only once.
  EXPECT_EQ(server.hits("/net.example.trainsim.xml"), 1);
  EXPECT_EQ(ads_test::readFile(dir / "mini_a.MP4"), "mini");
  std::filesystem::remove_all(dir);
}

// Runs that must not fetch anything: the defaults are printed and the server sees nobody.
TEST(DumpConfig, RunsWithoutFetchingPrintTheDefaults) {
  struct Case {
    const char* what;
    std::string flags;  // "@" stands for the server's base address
    const char* logLine;
  };
  const Case cases[] = {
      {"network off", "--config-base @ --network off", "No Internet Connection to get XML data"},
      {"placeholder hosts", "", "remote configuration hosts are placeholders"},
  };
  testing_support::HttpTestServer server;
  // The document is there to be had, so a run that did fetch would show up both in the hit count
  // and in the rotation. Both cases share the server, and its total must still be zero after the
  // second.
  server.serve("/ads2018/allcomman.xml", ads_test::fixture("common_full.xml"), "text/xml");
  for (const Case& c : cases) {
    const auto dir = scenario::freshDir("dump-config-defaults");
    // The second case has no flags, so the run uses the shipped configuration, whose hosts are
    // marked as placeholders.
    const auto r = scenario::runTrainsim("--headless " + ads_test::replaceAll(c.flags, "@", server.base()) +
                                             " --max-seconds 2 --dump-config --data-dir " + dir.string(),
                                         dir);
    ASSERT_EQ(r.exitCode, 0) << c.what << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << c.what << r.out;
    EXPECT_EQ(j["IsXmlDataLoaded"], false) << c.what;
    EXPECT_EQ(j["RotationAdsList"], nlohmann::json::array({1, 2, 3})) << c.what;
    EXPECT_EQ(j["AdIndexAtRAdsList"], 0) << c.what;
    EXPECT_EQ(server.totalHits(), 0) << c.what;
    // The defaults alone would not tell why nothing was fetched; the log line ties each case to
    // its own reason.
    EXPECT_NE(r.err.find(c.logLine), std::string::npos) << c.what << r.err;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace

namespace {

// The stand-in networks' settings reach the run, and the dump shows the rotation, the
// pending calls and the networks' state; a bad setting stops the run before it starts.
TEST(DumpConfig, AdNetworkSettingsFromTheFlagShowInTheDump) {
  const auto dir = scenario::freshDir("dump-config-networks");
  const auto r = scenario::runTrainsim(
      "--headless --start-scene AdsShowcase --ad-networks primary.fill=0 --max-seconds 3 --dump-config --data-dir " +
          dir.string(),
      dir);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(j.is_object()) << r.out;
  // No interstitial turn is taken in this run, so the rotation still stands at its first entry.
  EXPECT_EQ(j["AdIndexAtRAdsList"], 0);
  EXPECT_EQ(j["interstitialTurns"], 0);
  EXPECT_TRUE(j["pendingCalls"].is_array());
  EXPECT_EQ(j["RewardSuccessEventPending"], false);
  EXPECT_EQ(j["AdPageShowing"], false);

  const auto bad = scenario::runTrainsim("--headless --ad-networks primary.fill=3 --max-seconds 1 --data-dir " +
                                             dir.string(), dir);
  // A fill of 3 lies outside the range 0 to 1, so the run ends with exit code 2 and names the
  // setting and its range.
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("primary.fill must be between 0 and 1"), std::string::npos) << bad.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
