/*
 * Converts a double to an int by flooring it and letting the leftover fraction decide whether to
 * step up by one.
 */
#include "game/driving/rounding.hpp"

#include <cmath>
#include <limits>

namespace game::driving {

int roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lowest = std::numeric_limits<int>::min();
  constexpr double highest = std::numeric_limits<int>::max();
  if (value <= lowest) return std::numeric_limits<int>::min();
  if (value >= highest) return std::numeric_limits<int>::max();
  const double below = std::floor(value);
  const double fraction = value - below;
  double rounded = below;
  // For -2.5, below is -3, which is odd, so the result is -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) rounded = below + 1.0;
  return static_cast<int>(rounded);
}

}  // namespace game::driving
