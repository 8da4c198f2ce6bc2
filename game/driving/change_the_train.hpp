#pragma once
// Shows the train the player chose and hides the other seven models, and hands the
// choice to the lever through the store.
#include <array>

#include "engine/core/core.hpp"

namespace game::driving {

class ChangeTheTrain : public engine::Component {
 public:
  engine::GameObject* Train1 = nullptr;
  engine::GameObject* Train2 = nullptr;
  engine::GameObject* Train3 = nullptr;
  engine::GameObject* Train4 = nullptr;
  engine::GameObject* Train5 = nullptr;
  engine::GameObject* Train6 = nullptr;
  engine::GameObject* Train7 = nullptr;
  engine::GameObject* Train8 = nullptr;

  // On wake rather than start: the lever reads the choice when it starts, and every
  // wake of a scene runs before the first start, whatever the creation order.
  void awake() override;

  std::array<engine::GameObject*, 8> trains() const {
    return {Train1, Train2, Train3, Train4, Train5, Train6, Train7, Train8};
  }
};

}  // namespace game::driving
