#pragma once
// Decodes pictures on a thread of its own, so that no frame pays for a decode (a large
// JPEG takes tens to hundreds of milliseconds): the frame hands over the bytes and picks
// up a finished texture in a later frame.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/image.hpp"

namespace engine {

class PictureWorker {
 public:
  class Job {
   public:
    // Once done() is true, result and bytes belong to the caller.
    bool done() const { return done_.load(std::memory_order_acquire); }
    // A job nobody waits for any more: skipped if not begun, stopped early if it can be.
    void cancel() { cancel_.store(true, std::memory_order_relaxed); }

    DecodedPicture result;
    std::string bytes;  // the picture as received, handed back with the result

   private:
    friend class PictureWorker;
    std::string label_;
    std::size_t maxPixels_ = 0;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
  };
  using JobRef = std::shared_ptr<Job>;

  PictureWorker() = default;  // the thread starts with the first job
  // Cancels what is queued or running and waits for the thread.
  ~PictureWorker();
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  JobRef submit(std::string bytes, std::string label, std::size_t maxPixels);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<JobRef> queue_;
  JobRef running_;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace engine
