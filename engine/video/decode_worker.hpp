#pragma once
// Decodes a video ahead of the frame loop on a thread of its own, into a short queue, so
// a frame never waits for the decoder (unless the player asks it to, in lockstep runs).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/video/video_decoder.hpp"

namespace engine {

class DecodeWorker {
 public:
  struct Item {
    bool end = false;        // the file ended here (or broke off: see error)
    bool continued = false;  // an end after which the worker went on with the next pass
    VideoFrame frame;        // for pictures
    std::string error;       // why decoding broke off, for an end
  };

  DecodeWorker(std::unique_ptr<VideoDecoder> decoder, std::size_t capacity);
  ~DecodeWorker();
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;

  // The oldest item, or null when none is decoded yet; with `wait` it waits for one.
  // The item stays valid until pop().
  const Item* front(bool wait);
  // Drops the front item; its picture buffer goes back to the pool.
  void pop();
  // Takes the front picture's buffer (swapping in the caller's old one) and drops it.
  void popInto(VideoFrame& out);
  // A picture buffer the caller is done with, for the worker to decode into again.
  void giveBack(std::vector<std::uint8_t>& rgba);
  // Lets the worker fill the room that pops made. Pops do not wake it themselves: a
  // worker woken in the middle of the frame's pops would contend for the lock, and the
  // frame loop would sleep on it.
  void refill();
  // Whether the worker starts the next pass by itself at the end of the file.
  void setLooping(bool looping) { looping_ = looping; }
  // Drops whatever is queued and decodes again from the first frame.
  void restart();

 private:
  void run();

  std::unique_ptr<VideoDecoder> decoder_;
  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable wake_;   // the worker: room in the queue, a restart, quit
  std::condition_variable ready_;  // the player: an item arrived
  std::deque<Item> queue_;
  std::vector<std::vector<std::uint8_t>> pool_;
  bool atEnd_ = false;
  bool restart_ = false;
  bool quit_ = false;
  unsigned generation_ = 0;  // counts restarts; a picture decoded before one is dropped
  std::atomic<bool> looping_{false};
  std::thread thread_;
};

}  // namespace engine
