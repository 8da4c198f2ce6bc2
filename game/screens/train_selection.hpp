#pragma once
// The train selection screen; for now only the chosen train, which the level reads.
#include <cstdint>

#include "engine/core/core.hpp"

namespace game::screens {

class TrainSelection : public engine::Component {
 public:
  // The train shown and chosen (1 to 8); it lives for the run, across scene loads.
  static std::int32_t trainno;
  static void resetStatics();
};

}  // namespace game::screens
