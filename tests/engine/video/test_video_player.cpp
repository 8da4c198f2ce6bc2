// The video player on a 2 s, 24 frames a second, 160x90 clip: red above blue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/gui/gui.hpp"
#include "engine/video/video.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kClip = std::string(TRAINSIM_FIXTURES) + "/video/pattern.mp4";
constexpr double kDt = 0.125;  // three video frames per loop frame, exactly

struct Rgb {
  int r, g, b;
};

Rgb pixel(const Texture& t, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
  return {t.rgba.at(at), t.rgba.at(at + 1), t.rgba.at(at + 2)};
}

void expectRedAboveBlue(const Texture& t) {
  ASSERT_EQ(t.rgba.size(), 160u * 90u * 4u);
  const Rgb bottom = pixel(t, 80, 2), top = pixel(t, 80, 87);
  EXPECT_TRUE(bottom.b > 200 && bottom.r < 60) << bottom.r << "," << bottom.g << "," << bottom.b;
  EXPECT_TRUE(top.r > 200 && top.b < 60) << top.r << "," << top.g << "," << top.b;
}

struct VideoTest : ::testing::Test {
  Engine e;
  ScreenGui& gui = e.install(std::make_unique<ScreenGui>());
  VideoPlayer& player = e.scenes().activeScene().createObject("Video").addComponent<VideoPlayer>();
  int ends = 0;

  VideoTest() {
    VideoPlayer::setLockstep(true);
    player.url = kClip;
    player.loopPointReached.push_back([this](VideoPlayer&) { ++ends; });
  }
  ~VideoTest() override { VideoPlayer::setLockstep(false); }

  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kDt);
  }
};

}  // namespace

TEST_F(VideoTest, PrepareShowsTheFirstFrameRowsBottomUp) {
  ASSERT_TRUE(player.prepare());
  EXPECT_TRUE(player.isPrepared());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.width(), 160);
  EXPECT_EQ(player.height(), 90);
  EXPECT_EQ(player.frame(), 0);
  EXPECT_EQ(player.texture()->revision, 1u);
  expectRedAboveBlue(*player.texture());
  frames(4);  // prepared but not playing: nothing moves
  EXPECT_EQ(player.frame(), 0);
}

TEST_F(VideoTest, ARelativeUrlIsLookedUpInTheAssets) {
  ::setenv("TRAINSIM_ASSETS", TRAINSIM_FIXTURES, 1);
  player.url = "video/pattern.mp4";
  const bool prepared = player.prepare();
  ::unsetenv("TRAINSIM_ASSETS");
  EXPECT_TRUE(prepared);
}

TEST_F(VideoTest, PlayAdvancesOnTheUnscaledClockAndPauseHolds) {
  e.time().setTimeScale(0.0f);  // a paused game does not stop the video
  player.play();
  frames(4);
  EXPECT_EQ(player.frame(), 12);
  EXPECT_DOUBLE_EQ(player.time(), 0.5);
  EXPECT_EQ(player.texture()->revision, 5u);  // one upload per loop frame, not per picture passed
  expectRedAboveBlue(*player.texture());

  player.pause();
  frames(3);
  EXPECT_EQ(player.frame(), 12);
  player.play();
  frames(1);
  EXPECT_EQ(player.frame(), 15);
}

TEST_F(VideoTest, TheEndIsReportedOnceAndPlayStartsOver) {
  player.fullScreen = true;
  player.play();
  frames(15);  // 1.875 s
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(VideoDecoder::librariesLoaded());
  frames(1);  // 2 s: the last frame has had its time
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(player.hasEnded());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.frame(), 47);
  frames(8);
  EXPECT_EQ(ends, 1);
  // The decoder and FFmpeg are gone, the last picture stays on the screen.
  EXPECT_FALSE(VideoDecoder::librariesLoaded());
  EXPECT_TRUE(player.isPrepared());
  ASSERT_FALSE(gui.drawList().empty());
  EXPECT_EQ(gui.drawList().back().texture, player.texture());
  expectRedAboveBlue(*player.texture());

  player.play();
  EXPECT_FALSE(player.hasEnded());
  frames(1);
  EXPECT_EQ(player.frame(), 3);
  expectRedAboveBlue(*player.texture());
}

TEST_F(VideoTest, ALoopingVideoReportsEveryPassAndKeepsPlaying) {
  player.isLooping = true;
  player.play();
  frames(40);  // 5 s: two ends, a second into the third pass
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_FALSE(player.hasEnded());
  EXPECT_EQ(player.frame(), 24);

  frames(7);  // 1/8 s before the third end
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the decoder runs on into pass four
  player.isLooping = false;  // ... but this pass is the last
  frames(1);
  EXPECT_EQ(ends, 3);
  EXPECT_TRUE(player.hasEnded());
  EXPECT_EQ(player.frame(), 47);

  // Whatever the decoder queued of the unwanted pass is not shown: play starts again at
  // the first frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room to queue it
  player.play();
  frames(1);
  EXPECT_EQ(player.frame(), 3);
  EXPECT_DOUBLE_EQ(player.time(), 0.125);
}

TEST_F(VideoTest, StopClosesTheFileAndTheNextPlayStartsAtTheBeginning) {
  player.play();
  frames(6);
  player.stop();
  EXPECT_FALSE(player.isPrepared());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.frame(), -1);
  frames(2);
  player.play();
  EXPECT_EQ(player.frame(), 0);
  frames(1);
  EXPECT_EQ(player.frame(), 3);
}

TEST_F(VideoTest, BrokenOrMissingFilesFailPrepareWithALogLine) {
  const fs::path dir = fs::temp_directory_path() / ("trainsim-video-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "text.mp4") << "this is not a video\n";
  std::ofstream(dir / "empty.mp4");
  {
    // Just the start of the real file: the header without the pictures.
    std::ifstream in(kClip, std::ios::binary);
    std::string head(600, '\0');
    in.read(head.data(), 600);
    std::ofstream(dir / "cut.mp4", std::ios::binary) << head;
  }
  for (const std::string& url : {std::string(), (dir / "missing.mp4").string(), (dir / "text.mp4").string(),
                                 (dir / "empty.mp4").string(), (dir / "cut.mp4").string(), dir.string()}) {
    LogCapture log;
    player.url = url;
    EXPECT_FALSE(player.prepare()) << url;
    EXPECT_FALSE(player.isPrepared()) << url;
    EXPECT_TRUE(log.contains("video: ")) << url;
    player.play();
    EXPECT_FALSE(player.isPlaying()) << url;
    frames(1);
  }
  fs::remove_all(dir);
}

TEST_F(VideoTest, FullScreenIsInFrontAndLetterboxed) {
  player.fullScreen = true;
  player.play();
  frames(1);
  ASSERT_GE(gui.drawList().size(), 2u);
  const DrawItem& picture = gui.drawList().back();
  const DrawItem& backdrop = gui.drawList()[gui.drawList().size() - 2];
  EXPECT_EQ(picture.texture, player.texture());
  EXPECT_EQ(picture.rect, (PixelRect{0, 40, 1280, 720}));  // 16:9 on 16:10: bars above and below
  EXPECT_EQ(backdrop.rect, (PixelRect{0, 0, 1280, 800}));

  e.setScreenSize(1000, 1000);
  frames(1);
  EXPECT_EQ(gui.drawList().back().rect, (PixelRect{0, 218.75f, 1000, 562.5f}));

  player.stop();
  frames(1);
  EXPECT_TRUE(gui.drawList().empty());
}

TEST_F(VideoTest, WithoutLockstepTheDecoderCatchesUpAndTheEndStillComes) {
  VideoPlayer::setLockstep(false);
  player.play();
  for (int i = 0; i < 20000 && !player.hasEnded(); ++i) {
    e.frame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(player.hasEnded());
  EXPECT_EQ(ends, 1);
  EXPECT_GT(player.frame(), 0);
  expectRedAboveBlue(*player.texture());
}
