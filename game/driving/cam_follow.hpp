#pragma once
// The follow camera of a level: it owns the current view (camview), which the camera
// button steps through and the level rules set (crash, station, camera zones), and it
// serves every view but the orbit one: the intro post, the chase, the driver's seat, the
// far chase, the station post and the crash post.
#include <cstdint>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"
#include "engine/gui/gui.hpp"
#include "engine/render/components.hpp"

namespace game::driving {

class MouseorbitImproved;

class CamFollow : public engine::Component {
 public:
  // 0 intro, 1 orbit, 2 chase, 3 driver, 4 far chase, 5 station, 6 crash.
  static std::int32_t camview;
  static float angle;   // yaw offset of the chase views, degrees
  static float height;  // chase height; kept from one level to the next
  static void resetStatics();

  float distance = 10.0f;
  // What the chase views ease to, behind and above the train body: the chase (view 2) and
  // the far chase (view 4). A scene with a long train sets them beyond its last vehicle.
  float chaseDistance = 13.0f, chaseHeight = 4.0f;
  float farDistance = 40.0f, farHeight = 5.0f;
  float heightDamping = 2.0f;
  float rotationDamping = 3.0f;
  engine::GameObject* Player1 = nullptr;      // tag "Playerbody"
  engine::GameObject* Driver = nullptr;       // "Driverposition"
  engine::GameObject* Crashcamera = nullptr;  // "CrashCamera"
  engine::GameObject* StartPos = nullptr;     // "StartPos"
  engine::GameObject* Camera1 = nullptr;      // the orbit camera
  engine::GameObject* Camera2 = nullptr;      // the follow camera (this object when unset)
  engine::ScreenImage* cam1 = nullptr;        // the camera button, "cam"
  engine::ScreenImage* BlackImage = nullptr;
  engine::ScreenImage* DriverView = nullptr;
  engine::GameObject* Buttons = nullptr;
  bool StartCamera = false;

  void start() override;
  void update() override;

  void MakeFirstCameraFalse();
  void MakeBlackImageTrue();
  void MakeBlackImageFalse();
  // The camera button: a press inside it steps to the next view.
  void clickcontrol(glm::vec2 pointer);
  // The smooth chase behind the train.
  void Cam();
  // Time scale 0.3 for a second of game time, then back to 1. No rule starts it.
  engine::Routine SlowMotion();

 protected:
  void declareOperations(engine::OperationTable& ops) override;

 private:
  void applyView();
  void followTheEars();
  void setOrbit(bool behaviour, bool camera);
  void setFollowCamera(bool on);
  void atPost(engine::GameObject* post);
  void ease(float toDistance, float toHeight, float toAngle);
  engine::Camera* followLens_ = nullptr;
  engine::Camera* orbitLens_ = nullptr;
  // The player hears from the camera they see through.
  engine::AudioListener* followEar_ = nullptr;
  engine::AudioListener* orbitEar_ = nullptr;
  MouseorbitImproved* orbit_ = nullptr;
  bool warnedMissing_[4] = {false, false, false, false};
};

}  // namespace game::driving
