// The readers of the common and menu-ad documents, on small in-memory documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/core/assets.hpp"
#include "engine/core/log.hpp"
#include "game/ads/ads.hpp"

using namespace game::ads;

namespace {

// Feeds small XML texts to the document readers and checks the AdManager and AllAdsHandler fields
// they fill, along with the value parsers and the remote configuration file. CommonDoc builds a
// valid common document from one string per element, so a test can spoil a single part. The
// Readers fixture parses the text and hands the root element to the reader together with its own
// objects, while RecordedEffects notes the calls the reader makes back. Those objects keep their
// values from one read to the next unless fresh() replaces them.
struct RecordedEffects : CommonReadEffects {
  int afterAdInCalls = 0;
  bool menuPagesPresent = false;
  std::vector<std::string> fileNames;  // "house1=name", "mini2=name"
  // The flag tells whether the AdIn element carried MenuAdInPages, which is optional.
  void afterAdIn(bool present) override {
    ++afterAdInCalls;
    menuPagesPresent = present;
  }
  // The base name arrives as a view, so it is copied into the recorded string and stays valid
  // after the document is loaded again. A mini video 1 named mf1 is kept as "mini1=mf1".
  void videoFileName(VideoKind kind, int k, std::string_view base) override {
    fileNames.push_back((kind == VideoKind::Mini ? "mini" : "house") + std::to_string(k) + "=" + std::string(base));
  }
};

// A complete common document whose elements can be swapped one at a time.
struct CommonDoc {
  std::string popUp = R"(<PopUpLvls RateInLvls="2_5" ShareInLvls="3" Unlockupgradevideo="4"/>)";
  std::string coins = R"(<Coins RateCoins="50" ShareCoins="30"/>)";
  // This and velmo are empty by default because the document reads without them. A test may put
  // more than one element into a string, as the full document does with AppReview.
  std::string tarn;
  std::string velmo;
  std::string adType = R"(<AdType RotationType="2_3" RotationRewardType="3"/>)";
  std::string desc = R"(<Desc RateDesc="rate" ShareDesc="share"/>)";
  std::string delay =
      R"(<Addelay lcaddelay="1.5" lfaddelay="2" prelfdelay="0.5" upldelay="1" Addelay="40" AdStartdelay="20"/>)";
  std::string share = R"(<shareLink urlFB="https://s.example.net"/>)";
  std::string adIn = R"(<AdIn pages="1_2_0_4_0_6" startFrom="2"/>)";
  std::string videos;
  // Joins the parts in the order the reader's checkpoints follow. Clearing a string removes its
  // element altogether, which is how a test makes one go missing.
  std::string text() const {
    return "<GameData>" + popUp + coins + tarn + velmo + adType + desc + delay + share + adIn + videos + "</GameData>";
  }
};

struct Readers : ::testing::Test {
  std::unique_ptr<AdManager> ads = std::make_unique<AdManager>();
  std::unique_ptr<AllAdsHandler> networks = std::make_unique<AllAdsHandler>();
  RecordedEffects effects;
  // The nodes given to the readers are handles into this document, so it has to outlive each read;
  // loading the next text discards the previous tree.
  pugi::xml_document doc;

  // Needed between reads when a value left from the last document could pass for one that the next
  // document set.
  void fresh() {
    ads = std::make_unique<AdManager>();
    networks = std::make_unique<AllAdsHandler>();
    effects = RecordedEffects();
  }

  // The load is checked on its own, so a typing error in a test's XML shows up as such and is not
  // mistaken for the reader refusing a value.
  bool readCommon(const std::string& text) {
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    return readCommonDocument(doc.child("GameData"), *ads, *networks, effects);
  }
  // The default appId is this game's own id, against which the menu-ad reader compares links and
  // element names.
  MenuAdReadResult readMenu(const std::string& text, std::string_view appId = "net.example.trainsim") {
    EXPECT_TRUE(doc.load_string(text.c_str())) << text;
    return readMenuAdDocument(doc.child("games"), appId, *ads);
  }
};

TEST(ValueParsing, IntegersDecimalsAndLists) {
  EXPECT_EQ(parseInt("42"), 42);
  EXPECT_EQ(parseInt(" -7 "), -7);
  EXPECT_EQ(parseInt("+3"), 3);
  // The whole text must be one number that fits an int: trailing letters, a second sign, a sign
  // alone and the eleven-digit value are all refused, where a lenient parser would return a part
  // of them.
  for (const char* bad : {"", " ", "4x", "1.5", "99999999999", "--1", "+-1", "++1", "+", "0x10"})
    EXPECT_FALSE(parseInt(bad)) << bad;

  EXPECT_FLOAT_EQ(*parseDecimal("2.25"), 2.25f);
  EXPECT_FLOAT_EQ(*parseDecimal("3"), 3.0f);
  EXPECT_FLOAT_EQ(*parseDecimal("+0.5"), 0.5f);
  // Only finite values with a point count, so the words nan and inf fail, and so does 1e999, which
  // is beyond the range of a float.
  for (const char* bad : {"", "1,5", "nan", "inf", "1e999", "abc", "+-1.5", "+-1", "+"})
    EXPECT_FALSE(parseDecimal(bad)) << bad;

  EXPECT_EQ(parseList("1_0_0_4_0_6"), (std::vector<int>{1, 0, 0, 4, 0, 6}));
  EXPECT_EQ(parseList("7"), (std::vector<int>{7}));
  // One bad item refuses the whole list, and empty text is a failure, not an empty list.
  for (const char* bad : {"", "1__2", "1_", "_1", "1 _x", "2_+-1", "+-1_2"}) EXPECT_FALSE(parseList(bad)) << bad;
}

TEST(ValueParsing, OnlyPlainBaseNamesAreCacheNames) {
  for (const char* ok : {"house_a", "Video 2", "a.b", "x-1"}) EXPECT_TRUE(isPlainBaseName(ok)) << ok;
  const std::string tooLong(maxVideoBaseNameLength + 1, 'a');
  // The name with a zero byte is built with an explicit length of 3; from a plain literal the
  // string would end at the zero and be just "a", which is a good name.
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("../x"),
                          std::string("a/b"), std::string("a\\b"), std::string("/etc/passwd"), std::string("a..b"),
                          std::string("c:x"), std::string("a\nb"), std::string("a\x7f"), std::string("a\0b", 3), tooLong})
    EXPECT_FALSE(isPlainBaseName(bad)) << bad;
}

TEST(RemoteConfigFile, ShippedFileAndBadFiles) {
  auto shipped = RemoteConfig::fromFile(engine::assetsDir() / "config" / "remote.json");
  ASSERT_TRUE(shipped);
  EXPECT_TRUE(shipped->placeholderHosts);
  EXPECT_TRUE(shipped->commonHost.starts_with("https://"));
  EXPECT_FALSE(shipped->applicationId.empty());

  RemoteConfig c = *shipped;
  // The base is given with a trailing slash, which must be dropped so that joining it with a path
  // that starts with a slash does not double it.
  c.useBaseForAll("http://127.0.0.1:9/");
  EXPECT_FALSE(c.placeholderHosts);
  EXPECT_EQ(c.locationUrl(), "http://127.0.0.1:9/location.json");
  EXPECT_EQ(c.overrideHost, "http://127.0.0.1:9");

  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("remote_config_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // In turn: no JSON at all, an array in place of an object, an object with keys missing, and a
  // complete object whose applicationId is a number instead of a string.
  for (const char* bad : {"not json", "[]", R"({"commonHost": "https://a"})",
                          R"({"commonHost":"a","overrideHost":"b","menuAdHost":"c","locationHost":"d",
                              "locationPath":"/l","applicationId":5})"}) {
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before fromFile opens it.
    std::ofstream(dir / "remote.json") << bad;
    EXPECT_FALSE(RemoteConfig::fromFile(dir / "remote.json")) << bad;
  }
  EXPECT_FALSE(RemoteConfig::fromFile(dir / "absent.json"));
  std::filesystem::remove_all(dir);
}

TEST_F(Readers, FullDocumentFillsEverySetting) {
  CommonDoc d;
  d.tarn = R"(<TarnAds On="1" Normal="n1" Rewarded="r1"/>)";
  d.velmo = R"(<VelmoAds ID="gid"/><AppReview On="1"/>)";
  d.adType = R"(<AdType RotationType="2_4_3_5" RotationRewardType="4_3"/>)";
  d.delay = R"(<Addelay lcaddelay="1.5" lfaddelay="2" prelfdelay="0.5" upldelay="1" AdCallDelay="0.25" Addelay="40" AdStartdelay="20"/>)";
  d.adIn = R"(<AdIn pages="1_2_3_4_5_6" MenuAdInPages="0_1" startFrom="2" moregames="1" IsMenuAdOnlyOnce="0"/>)";
  ASSERT_TRUE(readCommon(d.text()));
  EXPECT_EQ(ads->RatingPopInLevels, (std::vector<int>{2, 5}));
  EXPECT_EQ(ads->SharingPopInLevels, (std::vector<int>{3}));
  EXPECT_EQ(ads->Watchvideoupgradelevelcomplete, (std::vector<int>{4}));
  EXPECT_EQ(ads->RateCoins, 50);
  EXPECT_EQ(ads->ShareCoins, 30);
  EXPECT_EQ(networks->ThirdNetworkOn, 1);
  EXPECT_EQ(networks->ThirdNetworkInterstitialId, "n1");
  EXPECT_EQ(networks->ThirdNetworkRewardedId, "r1");
  EXPECT_EQ(networks->VideoNetworkGameId, "gid");
  EXPECT_EQ(ads->IsAppReviewOn, 1);
  EXPECT_EQ(ads->RotationAdsList, (std::vector<int>{2, 4, 3, 5}));
  EXPECT_EQ(ads->RotationVideoAdsList, (std::vector<int>{4, 3}));
  EXPECT_EQ(ads->RateDesc, "rate");
  EXPECT_EQ(ads->ShareDesc, "share");
  EXPECT_FLOAT_EQ(ads->LcAdDelay, 1.5f);
  EXPECT_FLOAT_EQ(ads->LfAdDelay, 2.0f);
  EXPECT_FLOAT_EQ(ads->PreLfAdDelay, 0.5f);
  EXPECT_FLOAT_EQ(ads->LsAdDelay, 1.0f);
  EXPECT_FLOAT_EQ(ads->AdCallDelay, 0.25f);
  EXPECT_EQ(ads->AdDelay, 40);
  EXPECT_EQ(ads->AdStartdelay, 20);
  // Reading the spacing also dates the last ad: Addelay 40 gives -40, so the spacing has already
  // passed at time zero.
  EXPECT_FLOAT_EQ(ads->LastAdShownTime, -40.0f);
  EXPECT_EQ(ads->ShareUrl, "https://s.example.net");
  EXPECT_EQ(ads->AdInPages, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
  // Two values were given for five positions; they replace the first two and the rest keep their
  // default 0.
  EXPECT_EQ(ads->MenuAdInPages, (std::array<int, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(ads->AdsStartFromSession, 2);
  EXPECT_EQ(ads->IsMoreGamesOn, 1);
  EXPECT_EQ(ads->IsMenuAdOnlyOnce, 0);
  EXPECT_EQ(effects.afterAdInCalls, 1);
  EXPECT_TRUE(effects.menuPagesPresent);
}

// Code 4 belongs to the third network and is dropped from the rotation unless On is 1, so 2_4_3
// becomes 2, 3. The objects are not renewed between the cases; the one that turns the switch on
// comes last and cannot carry over into the others.
TEST_F(Readers, ThirdNetworkCodesNeedTheSwitch) {
  struct Case {
    std::string tarn;
    std::vector<int> rotation;
  };
  for (const Case& c : {Case{"", {2, 3}}, Case{R"(<TarnAds On="0"/>)", {2, 3}},
                        Case{R"(<TarnAds On="1" Normal="a" Rewarded="b"/>)", {2, 4, 3}}}) {
    CommonDoc d;
    d.tarn = c.tarn;
    // The reward rotation holds nothing but code 4, and even with the switch off the document must
    // still count as read.
    d.adType = R"(<AdType RotationType="2_4_3" RotationRewardType="4"/>)";
    ASSERT_TRUE(readCommon(d.text())) << c.tarn;
    EXPECT_EQ(ads->RotationAdsList, c.rotation) << c.tarn;
  }
}

TEST_F(Readers, PageSwitchesAreWrittenPositionByPosition) {
  struct Case {
    const char* adIn;
    std::array<int, 6> pages;
    std::array<int, 5> menuPages;
  };
  // A short list leaves the later positions at their defaults: "1_2" changes only the second of 1,
  // 0, 0, 4, 0, 6. A long one is cut, here from eight values to six and from seven to five.
  const Case cases[] = {
      {R"(<AdIn pages="1_2" startFrom="0"/>)", {1, 2, 0, 4, 0, 6}, {1, 0, 0, 0, 0}},
      {R"(<AdIn pages="9_8_7_6_5_4_3_2" MenuAdInPages="0_0_1_1_1_1_1" startFrom="0"/>)", {9, 8, 7, 6, 5, 4},
       {0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    fresh();
    CommonDoc d;
    d.adIn = c.adIn;
    ASSERT_TRUE(readCommon(d.text())) << c.adIn;
    EXPECT_EQ(ads->AdInPages, c.pages) << c.adIn;
    EXPECT_EQ(ads->MenuAdInPages, c.menuPages) << c.adIn;
  }
}

// A required value missing or unreadable in the middle: what came before stays, the rest
// keeps its defaults, and the document does not count as read.
TEST_F(Readers, ReadingStopsAtTheFirstBadRequiredValue) {
  // The checkpoints are 1 the coins, 2 the interstitial rotation, 3 the descriptions, 4 LcAdDelay,
  // 5 AdDelay and 6 the share link. Values are applied one by one and not per element: a bad
  // RotationRewardType still leaves RotationType in place, hence 2.
  struct Case {
    const char* what;
    void (*spoil)(CommonDoc&);
    int settingsRead;  // how many of the checkpoints below were applied, in reading order
  };
  const Case cases[] = {
      {"Coins missing", [](CommonDoc& d) { d.coins.clear(); }, 0},
      {"RateCoins unparsable", [](CommonDoc& d) { d.coins = R"(<Coins RateCoins="many" ShareCoins="30"/>)"; }, 0},
      {"TarnAds without On", [](CommonDoc& d) { d.tarn = "<TarnAds/>"; }, 1},
      {"TarnAds on without ids", [](CommonDoc& d) { d.tarn = R"(<TarnAds On="1" Normal="x"/>)"; }, 1},
      {"VelmoAds without ID", [](CommonDoc& d) { d.velmo = "<VelmoAds/>"; }, 1},
      {"RotationRewardType bad",
       [](CommonDoc& d) { d.adType = R"(<AdType RotationType="2_3" RotationRewardType="3_"/>)"; }, 2},
      {"Desc missing", [](CommonDoc& d) { d.desc.clear(); }, 2},
      {"Addelay integer with a point",
       [](CommonDoc& d) {
         // 40.5 is no integer, so reading stops inside this element: lcaddelay before it is
         // already applied as 1.5, while AdDelay stays at its default 90.
         d.delay = R"(<Addelay lcaddelay="1.5" lfaddelay="2" prelfdelay="0.5" upldelay="1" Addelay="40.5" AdStartdelay="20"/>)";
       },
       4},
      {"AdIn startFrom missing", [](CommonDoc& d) { d.adIn = R"(<AdIn pages="1_2_0_4_0_6"/>)"; }, 6},
  };
  for (const Case& c : cases) {
    fresh();
    CommonDoc d;
    c.spoil(d);
    EXPECT_FALSE(readCommon(d.text())) << c.what;
    // An untouched object supplies the expected defaults, so the test need not repeat them.
    const AdManager defaults;
    const int n = c.settingsRead;
    // PopUpLvls is read ahead of everything the cases spoil, so its value is there each time.
    EXPECT_EQ(ads->RatingPopInLevels, (std::vector<int>{2, 5})) << c.what;
    EXPECT_EQ(ads->RateCoins, n >= 1 ? 50 : 0) << c.what;
    EXPECT_EQ(ads->RotationAdsList, (n >= 2 ? std::vector<int>{2, 3} : defaults.RotationAdsList)) << c.what;
    EXPECT_EQ(ads->RateDesc, n >= 3 ? "rate" : "") << c.what;
    EXPECT_FLOAT_EQ(ads->LcAdDelay, n >= 4 ? 1.5f : 0.0f) << c.what;
    EXPECT_EQ(ads->AdDelay, n >= 5 ? 40 : 90) << c.what;
    EXPECT_EQ(ads->ShareUrl, n >= 6 ? "https://s.example.net" : defaults.ShareUrl) << c.what;
    EXPECT_EQ(ads->AdsStartFromSession, 0) << c.what;
    // The callback belongs to a finished AdIn element, and no case gets that far.
    EXPECT_EQ(effects.afterAdInCalls, 0) << c.what;
  }
}

// A value from the network that breaks a line must not make a log line of its own.
TEST_F(Readers, LoggedValuesHaveTheirControlCharactersEscaped) {
  CommonDoc d;
  // The XML parser turns the character references into a real line feed and a real escape
  // character, so the reader meets the raw bytes in the value.
  d.coins = "<Coins RateCoins=\"1&#10;error: forged&#27;[2J\" ShareCoins=\"30\"/>";
  engine::LogCapture log;
  EXPECT_FALSE(readCommon(d.text()));
  // A single line shows that the line feed did not split the message; the check must be fatal
  // because the next one indexes that line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("1\\nerror: forged\\x1b[2J"), std::string::npos) << log.lines()[0];
}

// Unlike a required value, a bad optional one does not end the reading: AdCallDelay stays 0.5, the
// page switches keep 1, 0, 0, 0, 0, and the document counts as read.
TEST_F(Readers, OptionalValuesThatDoNotParseKeepTheirDefaults) {
  CommonDoc d;
  d.delay = R"(<Addelay lcaddelay="1" lfaddelay="2" prelfdelay="0" upldelay="1" AdCallDelay="soon" Addelay="40" AdStartdelay="20"/>)";
  d.adIn = R"(<AdIn pages="1_2" MenuAdInPages="x" startFrom="0" moregames="yes"/>)";
  EXPECT_TRUE(readCommon(d.text()));
  EXPECT_FLOAT_EQ(ads->AdCallDelay, 0.5f);
  EXPECT_EQ(ads->MenuAdInPages, (std::array<int, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(ads->IsMoreGamesOn, 0);
}

TEST_F(Readers, VideoListsCountOnlyThePresentVideos) {
  CommonDoc d;
  d.videos =
      R"(<GamesAds video1="v1" video3="v3" videoLink1="l1" videoLink2="l2" videoLink3="l3" FileName1="f1" FileName2="f2" FileName3="f3"/>)"
      R"(<MiniGamesAds video2="m2" FileName1="mf1" FileName2="mf2" AdSessionStartCount="4" AdStartdelay="15"/>)";
  // Links and file names are taken from number 1 up to the count of videos present. The house list
  // has two videos, so l1, l2, f1 and f2 are used and l3 and f3 are not; the mini list has one, so
  // only mf1 is reported.
  ASSERT_TRUE(readCommon(d.text()));
  EXPECT_EQ(ads->GameAdsVidoLinkList, (std::vector<std::string>{"v1", "v3"}));
  EXPECT_EQ(ads->GameAdsLinkToList, (std::vector<std::string>{"l1", "l2"}));
  EXPECT_EQ(ads->MiniGameAdsVidoLinkList, (std::vector<std::string>{"m2"}));
  EXPECT_TRUE(ads->MiniGameAdsLinkToList.empty());
  EXPECT_EQ(effects.fileNames, (std::vector<std::string>{"house1=f1", "house2=f2", "mini1=mf1"}));
  EXPECT_EQ(ads->MiniAdStartFrmSession, 4);
  EXPECT_EQ(ads->MiniAdStartFrmTime, 15);
}

TEST_F(Readers, MenuAdLinksSkipRepeatsAndThisGame) {
  auto r = readMenu(R"(<games>
      <net.example.trainsim mimg="own.png" linkto="market://x/own" MgLink="mg-own" exitLink="exit-own"/>
      <common MgLink="mg-common" exitLink="exit-common"/>
      <LandScape mimg1="a.png" linkto1="market://x/a" mimg2="b.png" linkto2="market://x/a"
                 mimg3="c.png" linkto3="market://details?id=net.example.trainsim" linkto4="market://x/nopic"
                 mimg5="d.png" linkto5="market://x/d" mimg6="e.png" linkto6="market://x/own"/>
      <Portrait mimg1="p.png" linkto1="market://x/p"/>
    </games>)");
  // The entry under this game's own id comes first. Of the landscape entries, 2 repeats the link
  // of 1, 3 leads to this game, 4 has no picture and 6 repeats the own entry's link, which leaves
  // 1 and 5. The portrait entry is not used, and the own MgLink and exitLink win over the common
  // ones.
  EXPECT_TRUE(r.complete);
  EXPECT_FALSE(r.moreGamesRead);
  EXPECT_EQ(ads->MenuAdImgLink, (std::vector<std::string>{"own.png", "a.png", "d.png"}));
  EXPECT_EQ(ads->MenuAdLinkTo, (std::vector<std::string>{"market://x/own", "market://x/a", "market://x/d"}));
  EXPECT_EQ(ads->MgLink, "mg-own");
  EXPECT_EQ(ads->ExitLink, "exit-own");
}

TEST_F(Readers, MenuAdDocumentWithoutThisOrientationStopsBeforeTheLinks) {
  ads->Game_Resolution = GameResolution::Portrait;
  auto r = readMenu(R"(<games><common MgLink="mg" exitLink="exit"/><LandScape mimg1="a" linkto1="b"/>
                       <moregames mgImgLink1="m1" mgLinkto1="l1"/></games>)");
  // The missing Portrait element ends the reading, so the common links and the moregames element
  // stay unread although both are in the document.
  EXPECT_FALSE(r.complete);
  EXPECT_FALSE(r.moreGamesRead);
  EXPECT_TRUE(ads->MenuAdImgLink.empty());
  EXPECT_EQ(ads->MgLink, "");
  EXPECT_TRUE(ads->MgImgLinkList.empty());
}

TEST_F(Readers, MoreGamesDropEntriesLinkingToThisGame) {
  auto r = readMenu(R"(<games><common MgLink="mg" exitLink="exit"/><LandScape/>
      <moregames mgImgLink1="p1" mgImgLink2="p2" mgImgLink3="p3" mgImgLink4="p4"
                 mgLinkto1="l1" mgLinkto2="market://details?id=net.example.trainsim" mgLinkto3="l3"/></games>)");
  EXPECT_TRUE(r.complete);
  EXPECT_TRUE(r.moreGamesRead);
  // Entry 2 goes as a whole, picture and link. Entry 4 has no link but keeps its picture, so the
  // two lists may differ in length, here three and two.
  EXPECT_EQ(ads->MgImgLinkList, (std::vector<std::string>{"p1", "p3", "p4"}));
  EXPECT_EQ(ads->MgLinkToList, (std::vector<std::string>{"l1", "l3"}));
  EXPECT_EQ(ads->MgLink, "mg");
  EXPECT_EQ(ads->ExitLink, "exit");
}

}  // namespace
