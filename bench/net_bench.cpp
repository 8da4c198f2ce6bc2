// Per-frame cost of the HTTP poll: idle, with 20 requests held open by a local server, and
// while large pictures arrive (decoded off the frame); and what a decode itself costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/net.hpp"
#include "tests/support/http_test_server.hpp"
#include "tests/support/picture_samples.hpp"

using namespace engine;

namespace {

void BM_PollNothingInFlight(benchmark::State& state) {
  Http http;
  for (auto _ : state) http.poll();
}
BENCHMARK(BM_PollNothingInFlight);

void BM_PollTwentyHeldOpen(benchmark::State& state) {
  testing_support::HttpTestServer server;
  HttpSettings settings;
  settings.maxInFlight = 32;
  Http http(settings);
  std::vector<HttpRequestRef> requests;
  for (int i = 0; i < 20; ++i) {
    const std::string path = "/held" + std::to_string(i);
    server.hang(path);
    requests.push_back(http.getBytes(server.url(path)));
  }
  // Every request connected and sent before timing starts.
  while (server.totalHits() < 20) {
    http.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto _ : state) http.poll();
  state.counters["in_flight"] = static_cast<double>(http.inFlight());
}
BENCHMARK(BM_PollTwentyHeldOpen);

// The pictures of the issue: a screen-sized JPEG and a 2048 x 2048 progressive one.
const std::string& screenJpeg() {
  static const std::string bytes = picture_samples::busyJpeg(1280, 800, false);
  return bytes;
}
const std::string& bigProgressiveJpeg() {
  static const std::string bytes = picture_samples::busyJpeg(2048, 2048, true);
  return bytes;
}

// What decoding costs the thread that does it (the worker, now; the frame, before).
void BM_DecodePicture(benchmark::State& state) {
  const std::string& jpeg = state.range(0) == 0 ? screenJpeg() : bigProgressiveJpeg();
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size());
  for (auto _ : state) benchmark::DoNotOptimize(decodePicture(bytes, "bench", 2048u * 2048u).texture);
  state.SetLabel(state.range(0) == 0 ? "1280x800 JPEG" : "2048x2048 progressive JPEG");
}
BENCHMARK(BM_DecodePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Frames (polls) from the request to the finished textures: the worst single poll is
// what a frame pays while the pictures arrive.
void BM_FramesWhilePicturesArrive(benchmark::State& state) {
  testing_support::HttpTestServer server;
  server.serve("/screen.jpg", screenJpeg(), "image/jpeg");
  server.serve("/big.jpg", bigProgressiveJpeg(), "image/jpeg");
  Http http;
  double worstMs = 0.0, totalMs = 0.0;
  long polls = 0;
  for (auto _ : state) {
    auto a = http.getPicture(server.url("/screen.jpg"));
    auto b = http.getPicture(server.url("/big.jpg"));
    while (!a->done() || !b->done()) {
      const auto start = std::chrono::steady_clock::now();
      http.poll();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      worstMs = std::max(worstMs, ms);
      totalMs += ms;
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the rest of a frame
    }
    if (!a->ok() || !b->ok()) state.SkipWithError("a picture failed");
  }
  state.counters["worst_poll_ms"] = worstMs;
  state.counters["mean_poll_ms"] = polls ? totalMs / static_cast<double>(polls) : 0.0;
  state.counters["polls"] = benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FramesWhilePicturesArrive)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
