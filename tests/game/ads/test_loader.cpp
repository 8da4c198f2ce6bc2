// Loading the remote documents and their media from a real local HTTP server.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/ads/ads_test_support.hpp"

using namespace game::ads;
using ads_test::AdsRun;
using ads_test::fixture;
using ads_test::readFile;
using ads_test::replaceAll;
using ads_test::writeFile;
using testing_support::HttpTestServer;
namespace fs = std::filesystem;

namespace {

// Requests are answered by path, so a test changes what the loader reads by registering another
// answer under one of these four.
constexpr const char* kCommon = "/ads2018/allcomman.xml";
constexpr const char* kMenu = "/ads2018/Driving.xml";
constexpr const char* kOverride = "/net.example.trainsim.xml";
constexpr const char* kLocation = "/location.json";

// A common document that reads to the end; `extra` goes before the closing tag.
std::string common(const std::string& velmo = "", const std::string& extra = "") {
  // `velmo` goes in before AdType and `extra` after AdIn, each as a whole element. The rotation
  // "2_3" differs from the built-in {1, 2, 3}, and RateCoins is 10 where the default is 0, so a
  // test can tell whether this document was applied.
  return R"(<GameData><PopUpLvls RateInLvls="2" ShareInLvls="3" Unlockupgradevideo="4"/>)"
         R"(<Coins RateCoins="10" ShareCoins="20"/>)" +
         velmo +
         R"(<AdType RotationType="2_3" RotationRewardType="3"/><Desc RateDesc="r" ShareDesc="s"/>)"
         R"(<Addelay lcaddelay="1" lfaddelay="1" prelfdelay="1" upldelay="1" Addelay="30" AdStartdelay="10"/>)"
         R"(<shareLink urlFB="https://s.example.net"/><AdIn pages="1_2" startFrom="0"/>)" +
         extra + "</GameData>";
}

// `landscape` is raw attribute text placed inside the LandScape tag, while `moregames` must be a
// complete element of its own.
std::string menuDoc(const std::string& landscape, const std::string& moregames = "") {
  return R"(<games><common MgLink="mg" exitLink="exit"/><LandScape )" + landscape + "/>" + moregames + "</games>";
}

std::string pixel() { return fixture("pixel.png"); }

// The server and the log belong to the fixture and each AdsRun is a local of the test body, so a
// run is destroyed before the server it talks to. Tests that loop over cases keep one server for
// the whole loop, so its registered answers and hit counts carry over from case to case.
struct Loader : ::testing::Test {
  HttpTestServer server;
  engine::LogCapture log;
  std::string name() const { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
};

TEST_F(Loader, FullDocumentsFillTheSettingsAndFetchTheirMedia) {
  // The fixtures hold placeholders for the server's address, which is known only at run time. They
  // must be filled in before the documents are served, or the media links lead nowhere.
  const std::string base = server.base();
  server.serve(kLocation, R"({"country":"Norway"})", "application/json");
  server.serve(kOverride,
               R"(<GameData><AdType RotationType="2_3" RotationRewardType="2"/><VelmoAds ID="override-id"/></GameData>)",
               "text/xml");
  server.serve(kCommon, replaceAll(fixture("common_full.xml"), "VIDEOBASE", base), "text/xml");
  std::string menu = replaceAll(fixture("menu_ads.xml"), "IMGBASE", base);
  // The more-games pictures are moved to an address of their own, so that their fetches can be
  // counted apart from the menu ad's a.png. This line catches a picture followed by another
  // mgImgLink attribute. The third slot has no such follower and is replaced by its name on the
  // next line.
  menu = replaceAll(menu, "/img/a.png\" mgImgLink", "/img/mg.png\" mgImgLink");
  menu = replaceAll(menu, "mgImgLink3=\"" + base + "/img/a.png", "mgImgLink3=\"" + base + "/img/mg.png");
  server.serve(kMenu, menu, "text/xml");
  for (const char* p : {"/img/a.png", "/img/d.png", "/img/mg.png"}) server.serve(p, pixel(), "image/png");
  server.serve("/media/m1.mp4", "mini video bytes", "video/mp4");
  server.serve("/media/g1.mp4", "house video bytes", "video/mp4");

  AdsRun run(server, name());
  run.store().setString("IsGotWelcomeGift", "true");
  run.start();
  // The documents, the more-games list, the menu pictures and the mini video finish independently,
  // so the wait covers all four. The texture list gets its full size before its pictures arrive,
  // hence the check of slot 1 after the size, which also guards the index.
  ASSERT_TRUE(run.runUntil([&] {
    return run.loader().IsXmlDataLoaded && run.moreGames->IsCreatedMGList && run.ads().MenuAdTextures.size() == 2 &&
           run.ads().MenuAdTextures[1] && !run.ads().MiniGameAdsDownloadedIndexList.empty();
  }));

  AdManager& ads = run.ads();
  // The override replaced the rotation lists but not the common document's own game id.
  EXPECT_EQ(ads.RotationAdsList, (std::vector<int>{2, 3}));
  EXPECT_EQ(ads.RotationVideoAdsList, (std::vector<int>{2}));
  EXPECT_EQ(run.networks().VideoNetworkGameId, "common-game-id");
  // Two documents that both carry rotation settings were read, yet the video network must be
  // initialised just once.
  EXPECT_EQ(run.networks().videoNetworkInitCount, 1);
  EXPECT_EQ(ads.AdIndexAtRAdsList, 0);
  EXPECT_EQ(ads.AdInPages, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ads.GameAdsVidoLinkList.size(), 2u);

  // Menu-ad pictures: the repeat, this game's own link and the pair without a picture are gone.
  EXPECT_EQ(ads.MenuAdImgLink, (std::vector<std::string>{base + "/img/a.png", base + "/img/d.png"}));
  EXPECT_EQ(ads.CurrentMenuAdIndex, 0);
  EXPECT_EQ(MenuAdPageHandler::instance->MenuAdImgNew, ads.MenuAdTextures[0]);
  ASSERT_FALSE(ads.menuSceneRequests.empty());
  // The reader asked for the menu (the start-up's own request after the splash may follow).
  EXPECT_TRUE(std::any_of(ads.menuSceneRequests.begin(), ads.menuSceneRequests.end(),
                          [](const AdManager::MenuSceneRequest& r) { return r.IsFromXml; }));
  EXPECT_EQ(ads.MgLink, "market://search?q=pub:common");

  // Three more-games slots with one address: one fetch fills them all and builds the list.
  EXPECT_EQ(server.hits("/img/mg.png"), 1);
  ASSERT_EQ(ads.MgImgList.size(), 3u);
  // The slots are compared as references: all three must hold the same texture, not three equal
  // copies.
  EXPECT_TRUE(ads.MgImgList[0] && ads.MgImgList[1] == ads.MgImgList[0] && ads.MgImgList[2] == ads.MgImgList[0]);
  EXPECT_EQ(run.moreGames->MgListCount, 3);

  // The mini video is cached under its document name; house videos wait for their turn.
  EXPECT_EQ(run.store().getString("MiniGameVideoFileName_1"), "mini_a.MP4");
  EXPECT_EQ(run.store().getString("GameVideoFileName_2"), "house_b.MP4");
  EXPECT_EQ(readFile(run.dir / "mini_a.MP4"), "mini video bytes");
  // Reading the document stores the house videos' names but fetches none of them. The download
  // begins with the LoadGameAd() call below, and only for the current index 0.
  EXPECT_EQ(server.hits("/media/g1.mp4"), 0);

  VideoController::instance->LoadGameAd();
  ASSERT_TRUE(run.runUntil([&] { return VideoController::IsGameAdCached(0); }));
  EXPECT_EQ(readFile(run.dir / "house_a.MP4"), "house video bytes");
  EXPECT_EQ(GameAdController::instance->CurrentGameAdIndex, 0);
}

// The override merge: who wins the game id and the rotation lists.
TEST_F(Loader, OverrideMerge) {
  // `gameId` and `rotation` are the values expected after the merge. They are separate because the
  // two are decided separately: one document can win the id while the other wins the rotation.
  struct Case {
    const char* what;
    std::string commonVelmo;
    std::string overrideDoc;  // empty: 404
    std::string location;
    std::string gameId;
    std::vector<int> rotation;
  };
  // The override's rotation is "5_2" and the common document's is "2_3", so the final list shows
  // which one was used.
  const std::string overrideDoc =
      R"(<GameData><AdType RotationType="5_2" RotationRewardType="2"/><VelmoAds ID="override-id"/></GameData>)";
  const std::string regional =
      R"(<GameData><IP On="1"/><AdType RotationType="5_2" RotationRewardType="2"/><VelmoAds ID="override-id"/></GameData>)";
  // Read from a default-constructed handler, so the expectation follows the built-in id if that
  // ever changes.
  const std::string builtInId = AllAdsHandler().VideoNetworkGameId;
  // With an "own" id in the common document the id stays "own", but the rotation still becomes {5,
  // 2}. With IP On="1" the override is ignored for India and used for Chile. An override without
  // an id is dropped as a whole: its rotation "5" is not taken either and {2, 3} remains.
  const Case cases[] = {
      {"override id when the common has none", "", overrideDoc, "{}", "override-id", {5, 2}},
      {"the common's own id wins", R"(<VelmoAds ID="own"/>)", overrideDoc, "{}", "own", {5, 2}},
      {"regional switch in the region", "", regional, R"({"country":"India"})", builtInId, {2, 3}},
      {"regional switch elsewhere", "", regional, R"({"country":"Chile"})", "override-id", {5, 2}},
      {"no override", "", "", "{}", builtInId, {2, 3}},
      {"override lacking its id", "", R"(<GameData><AdType RotationType="5" RotationRewardType="5"/></GameData>)",
       "{}", builtInId, {2, 3}},
  };
  for (const Case& c : cases) {
    // The server outlives the cases, so every case registers all three documents again. Otherwise
    // the answer of the case before would still be served.
    server.serve(kLocation, c.location, "application/json");
    if (c.overrideDoc.empty())
      server.status(kOverride, 404);
    else
      server.serve(kOverride, c.overrideDoc, "text/xml");
    server.serve(kCommon, common(c.commonVelmo), "text/xml");
    AdsRun run(server, name());
    run.start();
    ASSERT_TRUE(run.runUntil([&] { return run.loader().IsXmlDataLoaded; })) << c.what;
    EXPECT_EQ(run.networks().VideoNetworkGameId, c.gameId) << c.what;
    EXPECT_EQ(run.ads().RotationAdsList, c.rotation) << c.what;
  }
}

// Whatever goes wrong with the common document, the defaults stay in force.
TEST_F(Loader, CommonDocumentFailuresKeepTheDefaults) {
  struct Case {
    const char* what;
    // A function rather than a body, because the cases differ in how the server behaves (hanging,
    // cutting off, sending in chunks) and not just in what it sends.
    std::function<void(HttpTestServer&)> serve;
    bool networkOff;
    bool fetchFailed;  // a failed fetch re-initialises the rotation from the defaults
  };
  // 5u << 20 is 5,242,880 characters inside an XML comment. The document is well formed, so its
  // size alone can make it fail.
  const std::string big = "<GameData><!--" + std::string(5u << 20, 'x') + "--></GameData>";
  // The first five cases fail in the fetch, the last three in the reading. The big body is sent in
  // chunks, so no length is announced and the limit has to act while data arrives. The
  // 300,000-character document passes the fetch and fails at the reader's smaller cap. In the last
  // case the common document is good, yet a malformed override stops it from being applied,
  // whereas a 404 for the override does no harm (see OverrideMerge).
  const Case cases[] = {
      {"no network", [](HttpTestServer&) {}, true, true},
      {"server never answers", [](HttpTestServer& s) { s.hang(kCommon); }, false, true},
      {"404", [](HttpTestServer& s) { s.status(kCommon, 404, "<GameData/>"); }, false, true},
      {"truncated body", [](HttpTestServer& s) { s.truncated(kCommon, common().substr(0, 100), 5000, "text/xml"); },
       false, true},
      {"many megabytes", [big](HttpTestServer& s) { s.chunked(kCommon, big, "text/xml"); }, false, true},
      {"not XML", [](HttpTestServer& s) { s.serve(kCommon, "<GameData><Coins", "text/xml"); }, false, false},
      {"over the reader's cap",
       [](HttpTestServer& s) { s.serve(kCommon, common("", "<!--" + std::string(300'000, 'x') + "-->"), "text/xml"); },
       false, false},
      {"override not XML",
       [](HttpTestServer& s) {
         s.serve(kOverride, "<<<", "text/xml");
         s.serve(kCommon, common(), "text/xml");
       },
       false, false},
  };
  engine::HttpSettings settings = ads_test::quickSettings();
  // Bounds the case in which the server never answers; without a short limit the wait below could
  // give up before the fetch does.
  settings.documentTimeout = std::chrono::milliseconds(500);
  for (const Case& c : cases) {
    // Both paths and the log start empty in every case. A leftover document could load, and a
    // leftover log line would end the wait before this run had failed.
    server.remove(kCommon);
    server.remove(kOverride);
    c.serve(server);
    log.clear();
    AdsRun run(server, name(), settings);
    if (c.networkOff) engine::forceReachability(false);
    run.start();
    const std::string outcome = c.fetchFailed ? "XML downloading error" : "Error loading";
    ASSERT_TRUE(run.runUntil([&] { return log.contains(outcome); })) << c.what;
    // Gives a late or repeated load time to show up, so that the checks below do not pass merely
    // because they came early.
    run.settle();
    EXPECT_FALSE(run.loader().IsXmlDataLoaded) << c.what;
    EXPECT_EQ(run.ads().RotationAdsList, (std::vector<int>{1, 2, 3})) << c.what;
    // common() offers 10 here, so 0 shows that nothing was taken from a document that failed.
    EXPECT_EQ(run.ads().RateCoins, 0) << c.what;
    // After a failed fetch the video network is still initialised from the defaults; after a
    // failed read it is not.
    EXPECT_EQ(run.networks().videoNetworkInitCount, c.fetchFailed ? 1 : 0) << c.what;
    if (c.networkOff) {
      EXPECT_TRUE(log.contains("No Internet Connection to get XML data"));
      // Hits add up over the whole test, so this zero means something only while the no-network
      // case comes first. Later cases have a network and may ask for the menu.
      EXPECT_EQ(server.hits(kMenu), 0);
    }
  }
}

// Picture 1 is never served and picture 2 is. A request for b.png would therefore mean that the
// loading went on past the failure.
TEST_F(Loader, MenuAdPictureZeroFailingStopsTheRest) {
  const std::string base = server.base();
  server.serve(kMenu, menuDoc("mimg1=\"" + base + "/img/gone.png\" linkto1=\"l1\" mimg2=\"" + base +
                              "/img/b.png\" linkto2=\"l2\""),
               "text/xml");
  server.serve("/img/b.png", pixel(), "image/png");
  AdsRun run(server, name());
  run.store().setString("IsGotWelcomeGift", "true");
  run.start();
  ASSERT_TRUE(run.runUntil([&] { return log.contains("menuAd not loaded="); }));
  run.settle();
  EXPECT_EQ(server.hits("/img/b.png"), 0);
  // Both slots exist but stay null, and the current index stays at -1, so no menu ad counts as
  // ready.
  EXPECT_EQ(run.ads().MenuAdTextures, (std::vector<engine::TextureRef>{nullptr, nullptr}));
  EXPECT_EQ(run.ads().CurrentMenuAdIndex, -1);
  // The pictures open no menu; the start-up's own opening after the splash may come
  // first on a slow machine and is no concern here.
  const auto& requests = run.ads().menuSceneRequests;
  EXPECT_TRUE(std::none_of(requests.begin(), requests.end(), [](const auto& r) { return r.IsFromXml; }));
}

// Four pictures but three links: pictures 1 to 3 are fetched, the fourth is not requested and its
// slot stays null, and the list is not created. All four are served, so the missing fetch is the
// loader's decision and not a failure.
TEST_F(Loader, MoreGamesWithFewerLinksThanPicturesAreNotBuilt) {
  const std::string base = server.base();
  std::string mg = "<moregames";
  for (int i = 1; i <= 4; ++i) mg += " mgImgLink" + std::to_string(i) + "=\"" + base + "/mg/" + std::to_string(i) + ".png\"";
  for (int i = 1; i <= 3; ++i) mg += " mgLinkto" + std::to_string(i) + "=\"market://details?id=g" + std::to_string(i) + "\"";
  mg += "/>";
  server.serve(kMenu, menuDoc("", mg), "text/xml");
  for (int i = 1; i <= 4; ++i) server.serve("/mg/" + std::to_string(i) + ".png", pixel(), "image/png");
  AdsRun run(server, name());
  run.start();
  // Slot 2 is the last one with a link. Once it is filled, the settling time below is the chance
  // for an unwanted fourth fetch to appear.
  ASSERT_TRUE(run.runUntil([&] { return run.ads().MgImgList.size() == 4 && run.ads().MgImgList[2]; }));
  run.settle();
  EXPECT_EQ(server.hits("/mg/1.png") + server.hits("/mg/2.png") + server.hits("/mg/3.png"), 3);
  EXPECT_EQ(server.hits("/mg/4.png"), 0);
  EXPECT_FALSE(run.ads().MgImgList[3]);
  EXPECT_FALSE(run.moreGames->IsCreatedMGList);
}

// Two slots naming one file share one download instead of writing the file together.
TEST_F(Loader, MiniSlotsSharingAFileNameFetchItOnce) {
  const std::string v = server.url("/v.mp4");
  server.serve("/v.mp4", std::string(200'000, 'v'), "video/mp4");
  server.serve(kCommon,
               common("", R"(<MiniGamesAds video1=")" + v + R"(" video2=")" + v +
                              R"(" FileName1="same" FileName2="same"/>)"),
               "text/xml");
  AdsRun run(server, name());
  run.start();
  ASSERT_TRUE(run.runUntil([&] { return run.ads().MiniGameAdsDownloadedIndexList.size() == 2; }));
  // One download serves both slots: each index is listed as downloaded, and the file holds the
  // 200,000 bytes exactly once.
  EXPECT_EQ(server.hits("/v.mp4"), 1);
  EXPECT_EQ(readFile(run.dir / "same.MP4"), std::string(200'000, 'v'));
}

// The local mode reads the copy packed with the game; it must be a complete document.
TEST_F(Loader, PackedCommonDocumentReadsToTheEnd) {
  // LoadData is a routine and needs a component to run on. The handler is a member, so it lives as
  // long as the routine and can be polled for its outcome.
  struct LocalLoad : engine::Component {
    DataHandler handler;
    void start() override { startRoutine(handler.LoadData("", true)); }
  };
  // The run is never started, so the remote loader does not take part and the zero hits at the end
  // speak for the local mode alone.
  AdsRun run(server, name());
  auto& local = run.engine->scenes().activeScene().createObject("local").addComponent<LocalLoad>();
  ASSERT_TRUE(run.runUntil([&] { return local.handler.outcome() != DataHandler::Outcome::None; }));
  ASSERT_EQ(local.handler.outcome(), DataHandler::Outcome::Loaded);
  // The document is read into objects of its own, not those of the run, and the empty effects keep
  // the read from storing names or fetching videos. The true result means that the reader got to
  // the end.
  AdManager ads;
  AllAdsHandler networks;
  struct NoEffects : CommonReadEffects {
    void afterAdIn(bool) override {}
    void videoFileName(VideoKind, int, std::string_view) override {}
  } effects;
  EXPECT_TRUE(readCommonDocument(local.handler.result()->child("GameData"), ads, networks, effects));
  EXPECT_EQ(server.hits(kCommon), 0);
}

// The cached mini video of slot 1, by what the store and the folder hold before the run.
TEST_F(Loader, MiniVideoCache) {
  struct Case {
    const char* what;
    std::string storedName;   // empty: the slot is new
    std::string fileOnDisk;   // name of a file present before the run, or empty
    // Pasted unescaped into the attribute, so "&#10;" turns into a newline only when the XML is
    // parsed.
    std::string fileName;     // FileName1 of the document
    std::string video;        // video1 of the document ("@" stands for the server)
    bool fetched;             // the server was asked
    std::string expectedFile; // what new.MP4 holds at the end; empty: absent
  };
  // A video counts as cached only if the stored name and the file on disk agree: a file without a
  // stored name is fetched again. A refused name or address causes no request, but the document
  // still loads. 97 characters plus the four of ".MP4" make 101, so the limit applies to the name
  // as stored.
  const Case cases[] = {
      {"renamed slot", "old.MP4", "old.MP4", "new", "@/v.mp4", true, "served"},
      {"first-seen name already on disk", "", "new.MP4", "new", "@/v.mp4", true, "served"},
      {"cached", "new.MP4", "new.MP4", "new", "@/v.mp4", false, "before"},
      {"name with a separator", "", "", "../new", "@/v.mp4", false, ""},
      {"name with a slash", "", "", "a/new", "@/v.mp4", false, ""},
      {"name with a control character", "", "", "ne&#10;w", "@/v.mp4", false, ""},
      {"name far too long", "", "", std::string(300, 'n'), "@/v.mp4", false, ""},
      // Short enough alone, too long once stored with its extension.
      {"name too long with its extension", "", "", std::string(97, 'n'), "@/v.mp4", false, ""},
      {"not an http address", "", "", "new", "file:///etc/hostname", false, ""},
      {"download cut short", "", "", "new", "@/cut.mp4", true, ""},
  };
  for (const Case& c : cases) {
    server.serve("/v.mp4", "served", "video/mp4");
    // Four bytes are sent where 1000 are announced, so the download breaks off and must leave no
    // file behind.
    server.truncated("/cut.mp4", "half", 1000, "video/mp4");
    // The counts run on through all cases, so only the difference from here tells whether this
    // case asked the server.
    const int hitsBefore = server.hits("/v.mp4") + server.hits("/cut.mp4");
    const std::string video = replaceAll(c.video, "@", server.base());
    server.serve(kCommon,
                 common("", R"(<MiniGamesAds video1=")" + video + R"(" FileName1=")" + c.fileName + R"("/>)"),
                 "text/xml");
    AdsRun run(server, name());
    if (!c.storedName.empty()) run.store().setString("MiniGameVideoFileName_1", c.storedName);
    // The text "before" marks the old file. Whether new.MP4 ends up holding "before" or "served"
    // shows if it was kept or fetched.
    if (!c.fileOnDisk.empty()) writeFile(run.dir / c.fileOnDisk, "before");
    run.start();
    ASSERT_TRUE(run.runUntil([&] { return run.loader().IsXmlDataLoaded; })) << c.what;
    // `what` is a plain char pointer. Without the std::string this would compare addresses, not
    // text.
    if (c.what == std::string("cached")) {
      // Listed in the frame the document was read, before anything could download.
      EXPECT_EQ(run.ads().MiniGameAdsDownloadedIndexList, (std::vector<int>{0}));
    }
    run.settle();
    EXPECT_EQ(server.hits("/v.mp4") + server.hits("/cut.mp4") > hitsBefore, c.fetched) << c.what;
    EXPECT_EQ(fs::exists(run.dir / "new.MP4"), !c.expectedFile.empty()) << c.what;
    if (!c.expectedFile.empty()) {
      EXPECT_EQ(readFile(run.dir / "new.MP4"), c.expectedFile) << c.what;
    }
    EXPECT_EQ(run.ads().MiniGameAdsDownloadedIndexList,
              (c.expectedFile.empty() ? std::vector<int>{} : std::vector<int>{0}))
        << c.what;
    EXPECT_FALSE(fs::exists(run.dir / "old.MP4")) << c.what;
    // Nothing but finished videos (and no partial download) in the cache folder.
    for (const auto& entry : fs::directory_iterator(run.dir))
      EXPECT_EQ(entry.path().filename(), "new.MP4") << c.what;
    // This is where "../new" would land if the name were joined to the folder unchecked.
    EXPECT_FALSE(fs::exists(run.dir.parent_path() / "new.MP4")) << c.what;
  }
}

}  // namespace
