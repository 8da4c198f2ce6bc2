// Costs of the engine core: the scheduler under load, a frame of idle components, and
// reading a full-screen picture (what showing a help page again costs once it has made
// room on the GPU).
#include <benchmark/benchmark.h>

#include "engine/core/assets.hpp"
#include "engine/core/core.hpp"
#include "engine/core/image.hpp"

using namespace engine;

namespace {

class Idle : public Component {};

class Caller : public Component {
 public:
  long calls = 0;

 protected:
  void declareOperations(OperationTable& ops) override { ops.add("Tick", [this] { ++calls; }); }
};

// A frame with this many components that have nothing to do; reports ns per component.
void BM_FrameWithIdleComponents(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Engine e;
  for (int i = 0; i < count; ++i) e.scenes().activeScene().createObject("o").addComponent<Idle>();
  e.frame(1.0 / 60.0);
  for (auto _ : state) e.frame(1.0 / 60.0);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000);

// 10,000 pending delayed calls: the cost of a frame in which none is due.
void BM_FrameWithPendingCalls(benchmark::State& state) {
  Engine e;
  Caller& c = e.scenes().activeScene().createObject("c").addComponent<Caller>();
  for (int i = 0; i < 10000; ++i) c.invoke("Tick", 1.0e6f + static_cast<float>(i));
  for (auto _ : state) e.scheduler().runDueCalls();
}
BENCHMARK(BM_FrameWithPendingCalls);

// Schedule 10,000 calls, then let them all fire: calls per second through the heap.
void BM_ScheduleAndFireTenThousand(benchmark::State& state) {
  Engine e;
  Caller& c = e.scenes().activeScene().createObject("c").addComponent<Caller>();
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) c.invoke("Tick", static_cast<float>(i % 100) * 0.001f);
    e.frame(0.2);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ScheduleAndFireTenThousand)->Unit(benchmark::kMillisecond);

// Asking for a name among 10,000 pending calls of one component.
void BM_IsInvokingAmongTenThousand(benchmark::State& state) {
  Engine e;
  Caller& c = e.scenes().activeScene().createObject("c").addComponent<Caller>();
  for (int i = 0; i < 10000; ++i) c.invoke("Tick", 1000.0f);
  for (auto _ : state) benchmark::DoNotOptimize(c.isInvoking("Missing"));
}
BENCHMARK(BM_IsInvokingAmongTenThousand);

}  // namespace

namespace {

// A help page (2000 x 1280 in its file) read in bands, at its file's size and at the
// sizes it is drawn at in a 1280 x 800 window; `whole` decodes it in one piece as
// downloads are.
void BM_ReadHelpPage(benchmark::State& state) {
  const std::string file = (assetsDir() / "ui" / "help_1.png").string();
  const int width = static_cast<int>(state.range(0)), height = width * 64 / 100;
  PngBandReader reader;
  long rows = 0;
  auto band = [&rows](int, int n, const std::uint8_t*) { rows += n; };
  for (auto _ : state) {
    if (!reader.open(file.c_str()) || !reader.read(width, height, band)) state.SkipWithError("cannot read the page");
  }
  benchmark::DoNotOptimize(rows);
}
BENCHMARK(BM_ReadHelpPage)->Arg(2000)->Arg(1250)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DecodeHelpPageWhole(benchmark::State& state) {
  const auto file = assetsDir() / "ui" / "help_1.png";
  for (auto _ : state) benchmark::DoNotOptimize(loadImageFile(file));
}
BENCHMARK(BM_DecodeHelpPageWhole)->Unit(benchmark::kMillisecond);

}  // namespace
