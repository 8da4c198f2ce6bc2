// The ads layer in the real game, one run from launch: the documents from a local server,
// the welcome page, the menu and its first daily reward, a rewarded video on train
// selection, level 1 driven to its end, and the interstitial of level complete shown and
// closed. A whole-level run: heavy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/scenarios/run_trainsim.hpp"
#include "tests/support/http_test_server.hpp"

namespace {

// Interstitials and rewarded videos from the primary network only, from the first second
// of the first session; an interstitial on level complete half a second after its report.
const char* kCommonDocument = R"(<?xml version="1.0" encoding="utf-8"?>
<GameData>
  <PopUpLvls RateInLvls="5" ShareInLvls="7" Unlockupgradevideo="4_8"/>
  <Coins RateCoins="0" ShareCoins="0"/>
  <TarnAds On="0" Normal="third-normal" Rewarded="third-rewarded"/>
  <VelmoAds ID="flow-game-id"/>
  <AppReview On="0"/>
  <AdType RotationType="2" RotationRewardType="2"/>
  <Desc RateDesc="Rate us" ShareDesc="Share us"/>
  <Addelay lcaddelay="0.5" lfaddelay="0.5" prelfdelay="0" upldelay="0" AdCallDelay="0.25" Addelay="30" AdStartdelay="0"/>
  <shareLink urlFB="https://share.example.net/x"/>
  <AdIn pages="1_0_0_4_0_6" MenuAdInPages="0_0_0_0_0" startFrom="0" moregames="0" IsMenuAdOnlyOnce="1"/>
</GameData>
)";

int storedInt(const nlohmann::json& store, const char* key) {
  return store.is_object() && store.contains(key) ? store[key].value("value", -1) : -1;
}

}  // namespace

TEST(AdsFlow, MenuLevelCompleteWithAnInterstitialAndAVideoForCoinsOnTrainSelection) {
  testing_support::HttpTestServer server;
  server.serve("/ads2018/allcomman.xml", kCommonDocument, "text/xml");
  server.serve("/location.json", R"({"country":"Norway"})", "application/json");

  // The player's taps up to the level; then the level 1 drive that wins it, made for a run
  // that starts at the loading screen, moved to the moment level selection opens it.
  const double levelTap = 25.0;
  std::vector<std::pair<double, std::string>> events = {
      {4.0, "tap AcceptBtn"},       // the welcome page
      {11.0, "tap claim"},          // the first day's reward (100) on the menu
      {15.0, "tap play"},           // menu -> train selection
      {16.5, "tap YouTubeBtn"},     // the channel bonus (500) shows the video button
      {17.5, "tap watchVideoBtn"},  // the rewarded video (about 3.5 s)
      {23.0, "tap AdClose"},        // closed after its end: 500 more
      {24.0, "tap play"},           // -> level selection
      {levelTap, "tap LevelBtn1"}};
  std::ifstream drive(std::filesystem::path(std::getenv("TRAINSIM_SOURCE_DIR")) /
                      "tests/fixtures/levels/level1_train1_win.txt");
  ASSERT_TRUE(drive) << "the level 1 drive script";
  std::string line;
  while (std::getline(drive, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    events.emplace_back(std::stod(line.substr(0, space)) + levelTap + 1.0 / 60.0, line.substr(space + 1));
  }
  // The interstitial's close button shows 3 s after the page; the level ends near 170 s and the drive lets go of the brake at 175.3 s,
  // so one of these taps closes it whatever the drive's exact length.
  for (int t = 176; t <= 186; t += 2) events.emplace_back(t, "tap AdClose");
  std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::ostringstream script;
  script << std::fixed << std::setprecision(6);
  for (const auto& [t, what] : events) script << t << " " << what << "\n";

  const auto dir = scenario::freshDir("ads-flow");
  std::ofstream(dir / "script.txt") << script.str();
  const auto r = scenario::runTrainsim("--headless --config-base " + server.base() + " --script " +
                                           (dir / "script.txt").string() + " --max-seconds 193 --dump-store --trace " +
                                           (dir / "trace.jsonl").string() + " --data-dir " + (dir / "data").string(),
                                       dir);
  ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
  const auto brace = r.out.find('{');
  ASSERT_NE(brace, std::string::npos) << r.out;
  const nlohmann::json store = nlohmann::json::parse(r.out.substr(brace), nullptr, false);

  EXPECT_NE(r.err.find("scene loaded: LevelComplete"), std::string::npos) << "the drive won level 1";
  EXPECT_NE(r.err.find("ad page: rewarded video closed after its end"), std::string::npos);
  EXPECT_NE(r.err.find("ad page: interstitial of PrimaryNetwork shows"), std::string::npos);
  EXPECT_NE(r.err.find("ad page: interstitial closed after its end"), std::string::npos);
  // 100 for the first day, 500 for the channel, 500 for the video, 400 for the level.
  EXPECT_EQ(storedInt(store, "TotalMoney"), 1500);
  EXPECT_EQ(storedInt(store, "Pexo_Reward"), 1);
  EXPECT_EQ(storedInt(store, "Pexo_Normal_Complete"), 1);
  EXPECT_EQ(storedInt(store, "1_Start"), 1);
  EXPECT_EQ(storedInt(store, "MenuEvent"), 1);

  // The trace tells the same from outside: one turn on level complete, one rewarded outcome.
  std::ifstream trace(dir / "trace.jsonl");
  nlohmann::json last;
  while (std::getline(trace, line))
    if (auto j = nlohmann::json::parse(line, nullptr, false); j.is_object()) last = j;
  ASSERT_TRUE(last.is_object());
  EXPECT_EQ(last["adInterstitialTurns"], 1);
  EXPECT_NE(last["adLastInterstitialTurn"].get<std::string>().find("code 2 on Complete"), std::string::npos);
  EXPECT_EQ(last["adRewardedOutcomes"], 1);
  EXPECT_NE(last["adLastRewardedOutcome"].get<std::string>().find(": rewarded"), std::string::npos);
  std::filesystem::remove_all(dir);
}
