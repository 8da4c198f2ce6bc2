/*
 * Decodes pictures on one background thread that the first submit starts. A job is shared by
 * caller and worker: submit queues it, run takes jobs in the order they came and sets the job's
 * done flag last. The mutex guards the queue, running_ and quit_, while cancelling goes through an
 * atomic in the job itself.
 */
#include "engine/core/image_worker.hpp"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace engine {

PictureWorker::~PictureWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or the worker could test its wait condition, miss the change and then
    // sleep through the notify.
    quit_ = true;
    for (auto& job : queue_) job->cancel();
    if (running_) running_->cancel();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

PictureWorker::JobRef PictureWorker::submit(std::string bytes, std::string label, std::size_t maxPixels) {
  auto job = std::make_shared<Job>();
  job->bytes = std::move(bytes);
  job->label_ = std::move(label);
  job->maxPixels_ = maxPixels;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(job);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
  return job;
}

void PictureWorker::run() {
#if defined(__linux__)
  // A batch thread does not preempt the frame loop when it wakes.
  sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    running_ = std::move(queue_.front());
    queue_.pop_front();
    Job& job = *running_;
    // The decode runs unlocked so that submit never waits for it; running_ stays set meanwhile,
    // which lets the destructor cancel this job.
    lock.unlock();
    if (job.cancel_.load(std::memory_order_relaxed)) {
      job.result.error = "cancelled";
    } else {
      const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(job.bytes.data()),
                                                job.bytes.size());
      job.result = decodePicture(bytes, job.label_, job.maxPixels_, &job.cancel_);
    }
    // Pairs with the acquire in done(): a caller that reads true also sees the finished result.
    job.done_.store(true, std::memory_order_release);
    lock.lock();
    running_.reset();
  }
}

}  // namespace engine
