// Player store costs: per-frame reads and writes from memory, and the end-of-frame commit.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"

namespace {

// With 20 of the 200 keys changed in each frame, the commit benchmark needs ten frames to go round
// the whole set.
constexpr int kKeys = 200;
constexpr int kChangedPerFrame = 20;

std::vector<std::string> keyNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kKeys; ++i) names.push_back("BenchKey" + std::to_string(i));
  return names;
}

// Gives every key a value and commits, so that the timed loops read keys that exist and start with
// the setup writes already handed to the commit.
void fill(engine::PrefsStore& store, const std::vector<std::string>& names) {
  for (int i = 0; i < kKeys; ++i) store.setInt(names[static_cast<size_t>(i)], i);
  store.commit();
}

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer. On failure path_
    // stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_GetInt(benchmark::State& state) {
  auto names = keyNames();
  auto store = engine::PrefsStore::inMemory();
  fill(*store, names);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(names[i]));
    i = (i + 1) % names.size();
  }
}
BENCHMARK(BM_GetInt);

void BM_SetInt(benchmark::State& state) {
  auto names = keyNames();
  auto store = engine::PrefsStore::inMemory();
  fill(*store, names);
  size_t i = 0;
  int value = 0;
  for (auto _ : state) {
    // The rising value makes each write a real change: a key's next value is 200 above its last
    // one.
    store->setInt(names[i], ++value);
    i = (i + 1) % names.size();
    if (i == 0) {
      state.PauseTiming();
      store->commit();  // keeps the pending list from growing past what a frame has
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SetInt);

// One frame's worth of changes plus its commit, on a file like the game's.
void BM_CommitFrameOf20Keys(benchmark::State& state) {
  engine::log::setMinimumLevel(engine::LogLevel::Warning);
  // Declared before the store, so it is destroyed after it: the database file is let go before its
  // folder is deleted.
  TempFolder folder;
  auto names = keyNames();
  auto store = engine::PrefsStore::open(folder.path() / "prefs.db");
  fill(*store, names);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    // Each frame takes the next block of 20 keys: frame 1 writes keys 20 to 39, frame 9 writes 180
    // to 199, and frame 10 wraps round to 0 to 19.
    for (int k = 0; k < kChangedPerFrame; ++k)
      store->setInt(names[static_cast<size_t>((frame * kChangedPerFrame + k) % kKeys)], frame);
    store->commit();
  }
  if (store->hasPendingChanges()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_CommitFrameOf20Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
