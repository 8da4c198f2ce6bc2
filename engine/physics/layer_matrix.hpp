#pragma once
// Which of the 32 collision layers collide with which; all pairs collide by default.
#include <bitset>

namespace engine {

class LayerMatrix {
 public:
  static constexpr int kLayers = 32;
  LayerMatrix() {
    for (auto& row : ignored_) row.reset();
  }
  void ignore(int a, int b, bool ignore = true) {
    if (!valid(a) || !valid(b)) return;
    ignored_[std::size_t(a)][std::size_t(b)] = ignore;
    ignored_[std::size_t(b)][std::size_t(a)] = ignore;
  }
  bool ignored(int a, int b) const { return valid(a) && valid(b) && ignored_[std::size_t(a)][std::size_t(b)]; }
  bool collide(int a, int b) const { return !ignored(a, b); }

 private:
  static bool valid(int l) { return l >= 0 && l < kLayers; }
  std::bitset<kLayers> ignored_[kLayers];
};

}  // namespace engine
