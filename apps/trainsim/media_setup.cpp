#include "apps/trainsim/media_setup.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/assets.hpp"
#include "engine/video/video.hpp"

namespace trainsim {

void installMedia(engine::Engine& engine, const Options& options) {
  // The one place that chooses where sound goes.
  std::unique_ptr<engine::AudioBackend> backend;
  if (options.headless)
    backend = std::make_unique<engine::HeadlessAudioBackend>();
  else
    backend = engine::openDeviceAudioBackend();
  engine.install(std::make_unique<engine::Audio>(std::move(backend),
                                                 engine::ClipLibrary::scan(engine::assetsDir() / "audio")));
  // Headless frames wait for their video pictures, so the same run shows the same frames.
  engine::VideoPlayer::setLockstep(options.headless);
}

}  // namespace trainsim
