/*
 * Copies the train selection's static number into the store on wake, then activates the model with
 * that number and deactivates the others.
 */
#include "game/driving/change_the_train.hpp"

#include "engine/store/store.hpp"
#include "engine/store/store_module.hpp"
#include "game/screens/train_selection.hpp"
#include "game/shell/prefs_keys.hpp"

namespace game::driving {

void ChangeTheTrain::awake() {
  engine::PrefsStore& store = engine::prefs();
  store.setInt(keys::SelectedTrainNumber, screens::TrainSelection::trainno);
  const int chosen = store.getInt(keys::SelectedTrainNumber);
  if (chosen < 1 || chosen > 8) return;  // the scene stays as it was built
  const auto models = trains();
  // Numbers start at 1 and the array at 0: a choice of 3 activates models[2], which is Train3.
  // Unset slots are skipped.
  for (int n = 1; n <= 8; ++n)
    if (engine::GameObject* model = models[static_cast<std::size_t>(n - 1)]) model->setActive(n == chosen);
}

}  // namespace game::driving
