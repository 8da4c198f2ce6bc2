#include "game/screens/train_selection.hpp"

namespace game::screens {

std::int32_t TrainSelection::trainno = 1;

void TrainSelection::resetStatics() { trainno = 1; }

}  // namespace game::screens
