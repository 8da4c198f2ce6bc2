#pragma once
// A vector to work in for the length of a call, borrowed from vectors kept for the purpose,
// so that work done every frame or at every event allocates nothing once the kept vectors
// are large enough. Calls that nest (a hook that runs the same code again) each borrow
// their own.
#include <utility>
#include <vector>

namespace engine {

template <typename T>
class Scratch {
 public:
  Scratch() {
    std::vector<std::vector<T>>& kept = pool();
    if (!kept.empty()) {
      items_.swap(kept.back());
      kept.pop_back();
    }
  }
  ~Scratch() {
    items_.clear();
    pool().push_back(std::move(items_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::vector<T>& operator*() { return items_; }
  std::vector<T>* operator->() { return &items_; }

 private:
  static std::vector<std::vector<T>>& pool() {
    thread_local std::vector<std::vector<T>> kept;
    return kept;
  }
  std::vector<T> items_;
};

}  // namespace engine
