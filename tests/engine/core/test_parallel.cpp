// Jobs run on a few threads: each once, whatever the thread count, and a failing job's
// exception reaches the caller after the others have run.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "engine/core/parallel.hpp"

TEST(RunJobs, EveryJobRunsOnceAndAFailureComesBackAfterTheRest) {
  for (unsigned threads : {0u, 1u, 3u, 64u}) {
    for (std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{257}}) {
      std::vector<std::atomic<int>> runs(count);
      engine::runJobs(count, [&](std::size_t i) { ++runs[i]; }, threads);
      for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << i << " of " << count << ", " << threads;
    }
    std::atomic<int> ran{0};
    EXPECT_THROW(engine::runJobs(
                     50,
                     [&](std::size_t i) {
                       ++ran;
                       if (i == 7) throw std::runtime_error("job 7");
                     },
                     threads),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 50);
  }
}
