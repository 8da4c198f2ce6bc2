// Peak resident memory of windowed runs of the game itself, against the 150 MB budget:
// the drive test with the train at half lever, Level1 played by the careful autopilot and a
// first start waiting on the welcome page, each drawn by Mesa's software rasteriser through
// the offscreen video driver for 30 s of play, with an empty shader cache of its own (the
// worst case: every shader compiled). The peak is the kernel's, from the run's resource use.
// Pin the benchmark to cores to measure the rasteriser on those (its threads follow
// LP_NUM_THREADS, 2 unless set):
//   taskset -c 4,5 build/bench/bench_memory
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kBudgetMb = 150.0;
constexpr const char* kSeconds = "30";

// The run's peak resident size in KiB, or -1 when it could not be started.
long peakKib(const std::vector<std::string>& args, const fs::path& work) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) && v.rfind("SDL_AUDIODRIVER=", 0) && v.rfind("MESA_SHADER_CACHE_DIR=", 0))
      env.push_back(v);
  }
  if (!std::getenv("LP_NUM_THREADS")) env.emplace_back("LP_NUM_THREADS=2");
  env.emplace_back("SDL_VIDEODRIVER=offscreen");
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  env.push_back("MESA_SHADER_CACHE_DIR=" + (work / "cache").string());
  std::vector<std::string> argv = {TRAINSIM_GAME, "--network", "off", "--data-dir", (work / "data").string(),
                                   "--max-seconds", kSeconds, "--log", (work / "log").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> argp = pointers(argv), envp = pointers(env);
  pid_t pid = 0;
  if (posix_spawn(&pid, argp[0], nullptr, nullptr, argp.data(), envp.data()) != 0) return -1;
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return -1;
  return use.ru_maxrss;
}

void BM_WindowedPeakResident(benchmark::State& state, std::vector<std::string> args) {
  const fs::path work = fs::temp_directory_path() / ("trainsim-memory-" + std::to_string(::getpid()));
  long kib = -1;
  for (auto _ : state) {
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "drive.txt") << "0.2 touch 0 began @SliderThumb\n0.3 touch 0 moved 0.1 0.6\n0.5 touch 0 ended\n";
    for (std::string& a : args)
      if (a == "DRIVE_SCRIPT") a = (work / "drive.txt").string();
    kib = peakKib(args, work);
  }
  fs::remove_all(work);
  if (kib < 0) {
    state.SkipWithError("the game could not be run");
    return;
  }
  const double mb = static_cast<double>(kib) * 1024.0 / 1e6;
  state.counters["peak_rss_mib"] = static_cast<double>(kib) / 1024.0;
  state.counters["peak_rss_mb"] = mb;
  state.counters["budget_mb"] = kBudgetMb;
  state.SetLabel(mb <= kBudgetMb ? "within budget" : "OVER BUDGET");
}

BENCHMARK_CAPTURE(BM_WindowedPeakResident, DriveTest,
                  std::vector<std::string>{"--start-scene", "DriveTest", "--train", "1", "--script", "DRIVE_SCRIPT"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowedPeakResident, Level1,
                  std::vector<std::string>{"--level", "1", "--train", "1", "--autopilot", "careful"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_WindowedPeakResident, FirstStart, std::vector<std::string>{})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
