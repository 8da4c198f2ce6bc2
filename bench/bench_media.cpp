// Cost of the video player at 1280x720 and of one frame of the mixer with sources playing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/video/video.hpp"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The splash video, or any other file named by TRAINSIM_BENCH_VIDEO.
std::string videoFile() {
  if (const char* env = std::getenv("TRAINSIM_BENCH_VIDEO")) return env;
  return (assetsDir() / "video" / "SplashVideo.mp4").string();
}

bool openOrSkip(VideoDecoder& d, benchmark::State& state) {
  std::string error;
  if (d.open(videoFile(), error)) return true;
  state.SkipWithError(("no video at " + videoFile() + " (" + error + "); set TRAINSIM_BENCH_VIDEO").c_str());
  return false;
}

// What the decoding thread spends on one picture: decode plus conversion to RGBA.
void BM_VideoDecodeFrame(benchmark::State& state) {
  VideoDecoder d;
  if (!openOrSkip(d, state)) return;
  VideoFrame f;
  for (auto _ : state) {
    if (d.next(f) != VideoDecoder::Result::Frame) {
      d.rewind();
      d.next(f);
    }
    benchmark::DoNotOptimize(f.rgba.data());
  }
  state.counters["width"] = d.width();
  state.counters["height"] = d.height();
}
BENCHMARK(BM_VideoDecodeFrame)->Unit(benchmark::kMillisecond);

struct PlayerRig {
  Engine e;
  VideoPlayer& player;
  double interval = 1.0 / 30.0;
  PlayerRig() : player(e.scenes().activeScene().createObject("Video").addComponent<VideoPlayer>()) {
    e.install(std::make_unique<ScreenGui>());
    player.url = videoFile();
    player.isLooping = true;
    player.fullScreen = true;
  }
};

// The frame loop's share while the worker decodes ahead: taking the due picture and
// handing it to the texture. The pause lets the worker refill its queue.
void BM_VideoPlayerFrameDecodedAhead(benchmark::State& state) {
  VideoPlayer::setLockstep(false);
  PlayerRig rig;
  if (!rig.player.prepare()) {
    state.SkipWithError(("cannot open " + videoFile()).c_str());
    return;
  }
  rig.player.play();
  VideoDecoder probe;
  std::string error;
  if (probe.open(videoFile(), error)) rig.interval = probe.frameInterval();
  const std::uint64_t before = rig.player.texture()->revision;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    state.ResumeTiming();
    rig.e.frame(rig.interval);
  }
  state.counters["shown"] = benchmark::Counter(double(rig.player.texture()->revision - before) / double(state.iterations()));
}
BENCHMARK(BM_VideoPlayerFrameDecodedAhead)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Lockstep (headless runs): every frame waits for its picture, so it pays the decode too.
void BM_VideoPlayerFrameLockstep(benchmark::State& state) {
  VideoPlayer::setLockstep(true);
  PlayerRig rig;
  if (!rig.player.prepare()) {
    state.SkipWithError(("cannot open " + videoFile()).c_str());
    return;
  }
  VideoDecoder probe;
  std::string error;
  if (probe.open(videoFile(), error)) rig.interval = probe.frameInterval();
  rig.player.play();
  for (auto _ : state) rig.e.frame(rig.interval);
  VideoPlayer::setLockstep(false);
}
BENCHMARK(BM_VideoPlayerFrameLockstep)->Unit(benchmark::kMillisecond);

// A 1 s looping tone for the mixer.
fs::path toneFile() {
  const fs::path file = fs::temp_directory_path() / "trainsim-bench-tone.wav";
  const std::uint32_t rate = 22050, n = rate;
  std::ofstream out(file, std::ios::binary);
  auto u16 = [&](std::uint32_t v) { out.put(char(v & 0xff)).put(char((v >> 8) & 0xff)); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
  out.write("RIFF", 4);
  u32(36 + n * 2);
  out.write("WAVEfmt ", 8);
  u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
  out.write("data", 4);
  u32(n * 2);
  for (std::uint32_t i = 0; i < n; ++i) u16(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.125))));
  return file;
}

// One frame of the audio module with this many moving sources on SDL's dummy driver:
// the backend's clock update and every source's gain from its distance.
void BM_MixerFrame(benchmark::State& state) {
  log::setMinimumLevel(LogLevel::Warning);
  auto mixer = SdlMixerBackend::open("dummy");
  if (!mixer) {
    state.SkipWithError("SDL's dummy audio driver did not open");
    return;
  }
  Engine e;
  ClipLibrary clips;
  clips.add({"tone", toneFile(), 1.0});
  e.install(std::make_unique<Audio>(std::move(mixer), std::move(clips)));
  e.scenes().activeScene().createObject("Listener").addComponent<AudioListener>();
  std::vector<AudioSource*> sources;
  for (int i = 0; i < state.range(0); ++i) {
    auto& s = e.scenes().activeScene().createObject("src").addComponent<AudioSource>();
    s.setClip("tone");
    s.loop = true;
    s.play();
    sources.push_back(&s);
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.1f;
    for (AudioSource* s : sources) s->transform().localPosition = {x, 0, 20};
    e.frame(1.0 / 60.0);
  }
}
BENCHMARK(BM_MixerFrame)->Arg(0)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
