// Per-frame cost of the HTTP poll: idle, and with 20 requests held open by a local server.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/net.hpp"
#include "tests/support/http_test_server.hpp"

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

}  // namespace
