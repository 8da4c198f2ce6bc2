#pragma once
// Rounding as the lever, the zoom knob and the speed read-out use it.

namespace game::driving {

// Nearest integer with exact halves going to the even neighbour (2.5 -> 2, 3.5 -> 4),
// whatever the floating-point rounding mode. Values past the int range saturate and NaN
// gives 0, so a runaway body never turns into undefined behaviour.
int roundHalfEven(double value);

}  // namespace game::driving
