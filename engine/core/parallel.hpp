#pragma once
// Runs independent jobs on a few threads, the caller's among them, and returns when all
// are done. For work whose result must not depend on the order it ran in: each job writes
// only its own slot. A job's exception is thrown again here (the first one, after all
// jobs have ended).
#include <cstddef>
#include <functional>

namespace engine {

// At most `threads` threads (0: as many as the processor has, up to a few).
void runJobs(std::size_t count, const std::function<void(std::size_t)>& job, unsigned threads = 0);

}  // namespace engine
