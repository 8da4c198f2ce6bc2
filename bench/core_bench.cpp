// Costs of the engine core: the scheduler under load and a frame of idle components.
#include <benchmark/benchmark.h>

#include "engine/core/core.hpp"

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
