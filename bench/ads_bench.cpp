// Reading the remote documents: parse and read a common document with every element
// present, the largest menu-ad document the format allows, and a document at the size cap.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.hpp"
#include "game/ads/ads.hpp"

using namespace game::ads;

namespace {

// Both hooks do nothing, so the timings cover parsing and reading but no work done in answer to
// what was read. It holds no state, which is why one object can serve all iterations of a
// benchmark.
struct NoEffects : CommonReadEffects {
  void afterAdIn(bool) override {}
  void videoFileName(VideoKind, int, std::string_view) override {}
};

// Built on the first call and kept until the program ends, so the reference stays valid and later
// calls copy nothing.
const std::string& fullCommon() {
  static const std::string doc = R"(<?xml version="1.0" encoding="utf-8"?>
<GameData>
  <PopUpLvls RateInLvls="2_5_9_12_15_18" ShareInLvls="3_7_11_16" Unlockupgradevideo="4_8_13"/>
  <Coins RateCoins="500" ShareCoins="300"/>
  <TarnAds On="1" Normal="third-normal" Rewarded="third-rewarded"/>
  <VelmoAds ID="game-id"/>
  <AppReview On="1"/>
  <AdType RotationType="2_4_3_5_2_3" RotationRewardType="3_2_4"/>
  <Desc RateDesc="Enjoying the ride? Rate us and get 500 coins." ShareDesc="Share the game and get 300 coins."/>
  <Addelay lcaddelay="1.5" lfaddelay="2.25" prelfdelay="0.75" upldelay="3" AdCallDelay="0.25" Addelay="45" AdStartdelay="30"/>
  <shareLink urlFB="https://share.example.net/trainsim"/>
  <AdIn pages="1_2_3_4_5_6" MenuAdInPages="1_1_0_1_1" startFrom="2" moregames="1" IsMenuAdOnlyOnce="0"/>
  <GamesAds video1="https://media.example.net/g1.mp4" video2="https://media.example.net/g2.mp4" video3="https://media.example.net/g3.mp4"
            videoLink1="market://details?id=one" videoLink2="market://details?id=two" videoLink3="market://details?id=three"
            FileName1="house_a" FileName2="house_b" FileName3="house_c"/>
  <MiniGamesAds video1="https://media.example.net/m1.mp4" video2="https://media.example.net/m2.mp4" video3="https://media.example.net/m3.mp4"
            videoLink1="market://details?id=m1" videoLink2="market://details?id=m2" videoLink3="market://details?id=m3"
            FileName1="mini_a" FileName2="mini_b" FileName3="mini_c" AdSessionStartCount="3" AdStartdelay="20"/>
</GameData>)";
  return doc;
}

const std::string& fullMenuAd() {
  // The lambda runs once, on the first call; later iterations get the finished string. Each
  // attribute pair starts with a space, which keeps it apart from the pair or tag name before it.
  // The result has nine image and link pairs on the first element and ten on the second.
  static const std::string doc = [] {
    std::string d = R"(<games><common MgLink="market://search?q=pub:x" exitLink="market://details?id=exit"/><LandScape)";
    for (int i = 1; i <= 9; ++i)
      d += " mimg" + std::to_string(i) + "=\"https://img.example.net/" + std::to_string(i) + ".png\" linkto" +
           std::to_string(i) + "=\"market://details?id=game" + std::to_string(i) + "\"";
    d += "/><moregames";
    for (int i = 1; i <= 10; ++i)
      d += " mgImgLink" + std::to_string(i) + "=\"https://img.example.net/mg" + std::to_string(i) + ".png\" mgLinkto" +
           std::to_string(i) + "=\"market://details?id=mg" + std::to_string(i) + "\"";
    return d + "/></games>";
  }();
  return doc;
}

void BM_ReadFullCommonDocument(benchmark::State& state) {
  // Drops log lines below error level, so that writing messages does not count towards the
  // measured time.
  engine::log::setMinimumLevel(engine::LogLevel::Error);
  NoEffects effects;
  for (auto _ : state) {
    // New objects in each iteration: a read never starts from values the previous one left behind,
    // and their construction is part of the time.
    AdManager ads;
    AllAdsHandler networks;
    auto doc = parseDocument(fullCommon(), "common document");
    const bool complete = readCommonDocument(doc->child("GameData"), ads, networks, effects);
    // Keeps the result in use, so the compiler cannot drop the read as dead code.
    benchmark::DoNotOptimize(complete);
  }
  // Iterations times document size lets the library report throughput: 1000 iterations over 2000
  // bytes count as 2,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fullCommon().size()));
}
BENCHMARK(BM_ReadFullCommonDocument);

void BM_ReadFullMenuAdDocument(benchmark::State& state) {
  engine::log::setMinimumLevel(engine::LogLevel::Error);
  for (auto _ : state) {
    AdManager ads;
    auto doc = parseDocument(fullMenuAd(), "menu-ad document");
    MenuAdReadResult r = readMenuAdDocument(doc->child("games"), "net.example.trainsim", ads);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fullMenuAd().size()));
}
BENCHMARK(BM_ReadFullMenuAdDocument);

// The worst a frame can meet: a common document just under the reader's size cap, full of
// elements the reader skips.
void BM_ReadCommonDocumentAtTheSizeCap(benchmark::State& state) {
  engine::log::setMinimumLevel(engine::LogLevel::Error);
  static const std::string doc = [] {
    // Cuts the closing tag, 11 characters, so that filler can go inside the root element; this
    // relies on the common document ending exactly with that tag. Filler of 42 characters is added
    // until the text is at most 64 bytes short of the cap. The last piece can start at cap - 65
    // and end at cap - 23, so with the tag back on the document is at most cap - 12 and stays
    // under the limit.
    std::string d = fullCommon().substr(0, fullCommon().size() - std::string("</GameData>").size());
    while (d.size() < maxDocumentBytes - 64) d += R"(<Unknown a="1_2_3" b="some text to skip"/>)";
    return d + "</GameData>";
  }();
  NoEffects effects;
  for (auto _ : state) {
    AdManager ads;
    AllAdsHandler networks;
    auto parsed = parseDocument(doc, "common document");
    benchmark::DoNotOptimize(readCommonDocument(parsed->child("GameData"), ads, networks, effects));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
// Shown in microseconds, since one pass over a document this large would be an unwieldy figure in
// the default nanoseconds.
BENCHMARK(BM_ReadCommonDocumentAtTheSizeCap)->Unit(benchmark::kMicrosecond);

}  // namespace
