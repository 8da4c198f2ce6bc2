/*
 * Moves pictures from a decoder thread to one consumer through a bounded queue, with a single
 * mutex guarding the queue, the buffer pool and the flags. The mutex is released around each slow
 * decoder call, so the consumer can pop or restart meanwhile. Pixel buffers circulate: pool,
 * decoder, queue, consumer and back to the pool. After popping, the consumer has to call refill(),
 * or front() with wait on an empty queue, to wake a sleeping worker.
 */
#include "engine/video/decode_worker.hpp"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace engine {
namespace {

// A woken decoder must not take the frame loop's core away in the middle of a frame:
// on Linux a batch thread does not preempt on wake-up (the decoder's own threads,
// started from this one, inherit it).
void yieldToTheFrameLoop() {
#if defined(__linux__)
  sched_param none{};
  pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
#endif
}

}  // namespace

// A capacity of 0 becomes 1, since the worker could otherwise never find room. thread_ is declared
// last, so every member run() uses exists before it starts.
DecodeWorker::DecodeWorker(std::unique_ptr<VideoDecoder> decoder, std::size_t capacity)
    : decoder_(std::move(decoder)), capacity_(capacity < 1 ? 1 : capacity), thread_([this] { run(); }) {}

DecodeWorker::~DecodeWorker() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DecodeWorker::run() {
  yieldToTheFrameLoop();
  std::unique_lock lock(mutex_);
  for (;;) {
    // A restart gets through even when the queue is full or the file has ended.
    wake_.wait(lock, [this] { return quit_ || restart_ || (!atEnd_ && queue_.size() < capacity_); });
    if (quit_) return;
    if (restart_) {
      restart_ = false;
      const unsigned generation = generation_;
      lock.unlock();
      const bool ok = decoder_->rewind();
      lock.lock();
      atEnd_ = !ok;
      // If another restart came during the rewind, this failure is outdated: restart_ is set again
      // and the next round retries.
      if (!ok && generation == generation_) {
        queue_.push_back({true, false, {}, decoder_->error()});
        ready_.notify_all();
      }
      continue;
    }
    const unsigned generation = generation_;
    Item item;
    if (!pool_.empty()) {
      item.frame.rgba = std::move(pool_.back());
      pool_.pop_back();
    }
    lock.unlock();
    // The decoder is only touched by this thread once the worker runs.
    const VideoDecoder::Result result = decoder_->next(item.frame);
    bool continued = false;
    std::string error;
    if (result != VideoDecoder::Result::Frame) {
      if (result == VideoDecoder::Result::Error) error = decoder_->error();
      continued = result == VideoDecoder::Result::End && looping_ && decoder_->rewind();
    }
    lock.lock();
    // A restart emptied the queue during decoding, so this result belongs to the old pass; only
    // its buffer is kept.
    if (generation != generation_) {
      pool_.push_back(std::move(item.frame.rgba));
      continue;
    }
    if (result == VideoDecoder::Result::Frame) {
      queue_.push_back(std::move(item));
    } else {
      pool_.push_back(std::move(item.frame.rgba));
      queue_.push_back({true, continued, {}, std::move(error)});
      atEnd_ = !continued;
    }
    ready_.notify_all();
  }
}

const DecodeWorker::Item* DecodeWorker::front(bool wait) {
  std::unique_lock lock(mutex_);
  if (wait && queue_.empty()) {
    // Pops leave the worker asleep, so without this wake-up both threads could wait for each
    // other.
    wake_.notify_all();
    ready_.wait(lock, [this] { return !queue_.empty(); });
  }
  // The pointer outlives the lock because push_back on a deque leaves references to its elements
  // valid.
  return queue_.empty() ? nullptr : &queue_.front();
}

void DecodeWorker::pop() {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    if (!queue_.front().end) pool_.push_back(std::move(queue_.front().frame.rgba));
    queue_.pop_front();
  }
}

void DecodeWorker::popInto(VideoFrame& out) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    VideoFrame& f = queue_.front().frame;
    std::swap(out.rgba, f.rgba);
    out.time = f.time;
    if (f.rgba.capacity() > 0) pool_.push_back(std::move(f.rgba));
    queue_.pop_front();
  }
}

void DecodeWorker::giveBack(std::vector<std::uint8_t>& rgba) {
  std::lock_guard lock(mutex_);
  if (rgba.capacity() > 0) pool_.push_back(std::move(rgba));
  rgba = {};
}

void DecodeWorker::refill() { wake_.notify_all(); }

void DecodeWorker::restart() {
  {
    std::lock_guard lock(mutex_);
    for (Item& item : queue_)
      if (!item.end) pool_.push_back(std::move(item.frame.rgba));
    queue_.clear();
    restart_ = true;
    ++generation_;
  }
  wake_.notify_all();
}

}  // namespace engine
