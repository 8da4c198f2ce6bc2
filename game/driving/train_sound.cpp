#include "game/driving/train_sound.hpp"

#include <string_view>

#include "game/driving/checking.hpp"

namespace game::driving {
namespace {

// Plays a one-shot clip where the player hears it; no audio or camera skips it.
void playAtMainCamera(std::string_view clip) {
  engine::Audio* audio = engine::audioOrNull();
  engine::Camera* cam = engine::Camera::main();
  if (audio && cam) audio->playClipAtPoint(clip, cam->transform().position());
}

}  // namespace

bool TrainSound::MakeSound = false;

void TrainSound::resetStatics() { MakeSound = false; }

void TrainSound::declareOperations(engine::OperationTable& ops) {
  ops.add("PlayHorn", &TrainSound::PlayHorn);
  ops.add("PlayAnnouncement", &TrainSound::PlayAnnouncement);
  ops.add("StartEngineSound", &TrainSound::StartEngineSound);
}

void TrainSound::start() {
  rb = gameObject().getComponent<engine::Rigidbody>();
  Source = gameObject().getComponent<engine::AudioSource>();
  if (!Source) engine::log::warn("TrainSound on ", gameObject().name(), ": no audio source, the engine is silent");
  invoke("PlayHorn", 1.0f);
  invoke("PlayAnnouncement", 3.5f);
  MakeSound = false;
  invoke("StartEngineSound", 8.0f);
}

void TrainSound::update() {
  if (!Source) return;
  if (!MakeSound) {
    if (Source->isPlaying()) Source->stop();
    return;
  }
  const int s = Checking::MappedSpeed;
  // 5 and 30 select nothing, so the clip picked before carries on.
  const std::string* wanted = nullptr;
  if (s <= 4)
    wanted = &Slow;
  else if (s >= 6 && s < 30)
    wanted = &Medium;
  else if (s > 30)
    wanted = &Fast;
  // Compared first so that a steady speed copies no string.
  if (wanted && Source->clip() != *wanted) Source->setClip(*wanted);
  if (Source->isPlaying()) return;
  // A clip the game does not have would be retried (and logged) every frame.
  engine::Audio* audio = engine::audioOrNull();
  if (audio && audio->clipKnown(Source->clip())) Source->play();
}

void TrainSound::PlayHorn() { playAtMainCamera("trainHorn"); }
void TrainSound::PlayAnnouncement() { playAtMainCamera("train station announcement"); }
void TrainSound::StartEngineSound() { MakeSound = true; }

}  // namespace game::driving
