// The SDL mixer backend on SDL's disk driver, which writes the mix to a file, so the test
// can hear what a real device would get.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kBytesPerSecond = 44100 * 2 * 2;  // the device: 44.1 kHz stereo 16-bit

void put16(std::ofstream& out, std::uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, std::uint32_t v) {
  put16(out, std::uint16_t(v & 0xffff));
  put16(out, std::uint16_t(v >> 16));
}

// A mono 16-bit 22.05 kHz sine tone.
void writeTone(const fs::path& file, double seconds) {
  const std::uint32_t rate = 22050, n = std::uint32_t(seconds * rate);
  std::ofstream out(file, std::ios::binary);
  out.write("RIFF", 4);
  put32(out, 36 + n * 2);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, n * 2);
  for (std::uint32_t i = 0; i < n; ++i)
    put16(out, std::uint16_t(std::int16_t(12000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
}

std::uintmax_t sizeOf(const fs::path& f) {
  std::error_code ec;
  const auto s = fs::file_size(f, ec);
  return ec ? 0 : s;
}

// Waits (without a deadline that decides the result) until the driver has written this
// many more bytes; the generous cap only keeps a broken driver from hanging the test.
void waitForBytes(const fs::path& f, std::uintmax_t bytes) {
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sizeOf(f) < bytes && std::chrono::steady_clock::now() < cap)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int p = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

struct SdlMixerTest : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("trainsim-mixer-" + std::to_string(::getpid()));
  fs::path mix = dir / "mix.raw";
  ClipInfo tone{"tone", dir / "tone.wav", 0.5};
  ClipInfo blip{"blip", dir / "blip.wav", 0.02};

  void SetUp() override {
    fs::create_directories(dir);
    writeTone(tone.path, tone.seconds);
    writeTone(blip.path, blip.seconds);
    ::setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST_F(SdlMixerTest, APlayedClipReachesTheMixAndStopSilencesIt) {
  std::vector<std::int16_t> samples;
  std::uintmax_t stoppedAt = 0;
  {
    auto mixer = SdlMixerBackend::open("disk");
    ASSERT_TRUE(mixer);
    const VoiceId v = mixer->start(tone, true, 1.0f);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(mixer->isPlaying(v));
    waitForBytes(mix, sizeOf(mix) + kBytesPerSecond / 4);
    mixer->stop(v);
    EXPECT_FALSE(mixer->isPlaying(v));
    stoppedAt = sizeOf(mix);
    waitForBytes(mix, stoppedAt + kBytesPerSecond / 4);
  }
  std::ifstream in(mix, std::ios::binary);
  const std::uintmax_t bytes = sizeOf(mix);
  samples.resize(bytes / 2);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));

  EXPECT_GT(peak(samples, 0, stoppedAt / 2), 5000);
  // The last 0.1 s was mixed well after the stop.
  const std::size_t tail = kBytesPerSecond / 10 / 2;
  ASSERT_GT(samples.size(), tail);
  EXPECT_EQ(peak(samples, samples.size() - tail, samples.size()), 0);
}

// Zero crossings of the left channel per second, over these samples (interleaved stereo).
double toneOf(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  from &= ~std::size_t(1);
  int crossings = 0;
  for (std::size_t i = from + 2; i < to && i < s.size(); i += 2) crossings += (s[i - 2] < 0) != (s[i] < 0) ? 1 : 0;
  return crossings * 0.5 / (double(to - from) / 2.0 / 44100.0);
}

// A looping voice changes its pitch while it plays, without a restart.
TEST_F(SdlMixerTest, ALoopingVoiceIsPitchedWhilePlaying) {
  std::vector<std::int16_t> samples;
  std::uintmax_t raisedAt = 0, stoppedAt = 0, startedAt = 0;
  {
    auto mixer = SdlMixerBackend::open("disk");
    ASSERT_TRUE(mixer);
    startedAt = sizeOf(mix);
    const VoiceId v = mixer->start(tone, true, 1.0f);
    ASSERT_NE(v, 0u);
    waitForBytes(mix, startedAt + kBytesPerSecond / 2);
    raisedAt = sizeOf(mix);
    mixer->setPitch(v, 1.5f);
    waitForBytes(mix, raisedAt + kBytesPerSecond / 2);
    EXPECT_TRUE(mixer->isPlaying(v));
    stoppedAt = sizeOf(mix);
    mixer->stop(v);
  }
  std::ifstream in(mix, std::ios::binary);
  samples.resize(sizeOf(mix) / 2);
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
  // Clear of the moments the pitch changed, by a few of the driver's buffers.
  const std::size_t margin = kBytesPerSecond / 10 / 2;
  EXPECT_NEAR(toneOf(samples, startedAt / 2 + margin, raisedAt / 2), 440.0, 25.0);
  EXPECT_NEAR(toneOf(samples, raisedAt / 2 + margin, stoppedAt / 2), 660.0, 35.0);
  EXPECT_GT(peak(samples, raisedAt / 2 + margin, stoppedAt / 2), 5000);
}

TEST_F(SdlMixerTest, VoicesStayDistinctWhenChannelsAreReusedAndAFullMixerRefuses) {
  auto mixer = SdlMixerBackend::open("disk");
  ASSERT_TRUE(mixer);
  const VoiceId first = mixer->start(blip, false, 1.0f);
  ASSERT_NE(first, 0u);
  const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (mixer->isPlaying(first) && std::chrono::steady_clock::now() < cap)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_FALSE(mixer->isPlaying(first));

  const VoiceId second = mixer->start(tone, true, 1.0f);  // takes the freed channel
  ASSERT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_FALSE(mixer->isPlaying(first));
  mixer->stop(first);  // a stale id must not halt the channel's new voice
  EXPECT_TRUE(mixer->isPlaying(second));

  for (int i = 1; i < SdlMixerBackend::kChannels; ++i) ASSERT_NE(mixer->start(tone, true, 0.1f), 0u) << i;
  LogCapture log;
  EXPECT_EQ(mixer->start(tone, true, 0.1f), 0u);
  EXPECT_TRUE(log.contains("channels busy"));
  mixer->update(0.0);
  EXPECT_TRUE(mixer->isPlaying(second));
}

TEST_F(SdlMixerTest, AMissingDeviceFallsBackToTheDummyDriver) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = before ? before : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LogCapture log;
  auto backend = openDeviceAudioBackend();
  if (before) ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else ::unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(backend);
  EXPECT_STREQ(backend->name(), "SDL mixer (dummy)");
  EXPECT_EQ(log.lines().size(), 1u);

  ClipInfo broken{"broken", dir / "missing.wav", 1.0};
  EXPECT_EQ(backend->start(broken, false, 1.0f), 0u);  // an unreadable file plays nothing
  EXPECT_TRUE(log.contains("missing.wav"));
}
