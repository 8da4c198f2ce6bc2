#pragma once
// The throttle lever: a vertical knob dragged with a finger sets the speed demand, and
// holding the brake button glides the knob to the bottom. The propulsion reads the two
// statics every frame.
#include <cstdint>

#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"

namespace game::driving {

class vSliderRam : public engine::Component {
 public:
  engine::ScreenImage* SliderBG = nullptr;     // defines the knob's travel
  engine::ScreenImage* SliderThumb = nullptr;  // the knob
  engine::ScreenImage* BrakeBtn = nullptr;
  glm::vec2 ThumbPos{0.0f};                    // kept, not used
  engine::PixelRect BounderyRect;              // SliderBG as drawn at start
  float minY = 0.0f;                           // knob heights, viewport units
  float maxY = 0.0f;
  bool canMove = false;                        // a touch is dragging the knob
  engine::ScreenText* min = nullptr;           // scene labels, never written here
  engine::ScreenText* max = nullptr;
  engine::ScreenText* output = nullptr;
  float minLimit = 0.0f;                       // demand at the bottom
  float maxLimit = 100.0f;                     // demand at the top; from the train at start
  float outputValue = 0.0f;
  int touchid = 0;
  bool ZoomSlidebgClicking = false;
  engine::ScreenImage* ZoomSliderTempBg = nullptr;  // a second touch area over the lever
  engine::ScreenText* OutPutValueText = nullptr;    // travels beside the knob
  bool CanBrakeSound = true;

  // The rounded demand, rewritten at the start of every frame.
  static std::int32_t TrainSpeedValue;
  // From the first frame the brake is held until the pointer is released.
  static bool isBraking;
  static void resetStatics();

  // Upper limit of the lever for a train number; numbers outside 1..8 keep the scene value.
  static float maxLimitForTrain(int trainNumber, float sceneValue);

  void start() override;
  void update() override;

  void CanBrakeSound1();
  // Places the knob and its label at a height (viewport units) and recomputes the demand.
  void moveThumb(float x, float y);

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  // The demand for the knob's current height.
  void recomputeOutput();
  void handleTouches();
};

}  // namespace game::driving
