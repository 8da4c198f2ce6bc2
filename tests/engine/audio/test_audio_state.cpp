// What plays, for how long and how loud, on the headless backend.
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/core/core.hpp"

using namespace engine;

namespace {

constexpr double kDt = 0.125;  // exact in binary, so clip ends fall on frame edges

// Plays its source from inside a frame update, the way game code does.
class PlayInUpdate : public Component {
 public:
  AudioSource* source = nullptr;
  // Plays once, on the first update. That update counts as done even with no source, so the source
  // must be set before the next frame runs.
  void update() override {
    if (source && !done_) source->play();
    done_ = true;
  }

 private:
  bool done_ = false;
};

// The engine owns the audio module, which owns the backend; the raw pointers here only look in on
// them and last as long as e does. e must stay declared first, because scene is initialised from
// it.
struct AudioTest : ::testing::Test {
  Engine e;
  HeadlessAudioBackend* backend = nullptr;
  Audio* audio = nullptr;
  Scene& scene = e.scenes().activeScene();

  AudioTest() {
    ClipLibrary clips;
    // Name, path and length in seconds. The path is empty because these tests need only the
    // length.
    clips.add({"horn", {}, 1.0});
    clips.add({"bell", {}, 0.5});
    auto b = std::make_unique<HeadlessAudioBackend>();
    // Taken before the move below, which leaves b empty.
    backend = b.get();
    audio = &e.install(std::make_unique<Audio>(std::move(b), std::move(clips)));
    scene.createObject("Listener").addComponent<AudioListener>();
  }

  // Adds a new object on each call, even for a clip that already has a source, and does not start
  // it.
  AudioSource& source(const char* clip, glm::vec3 at = {}) {
    GameObject& o = scene.createObject(std::string("src-") + clip);
    o.transform().localPosition = at;
    auto& s = o.addComponent<AudioSource>();
    s.setClip(clip);
    return s;
  }
  // Eight frames make one second.
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kDt);
  }
};

}  // namespace

TEST_F(AudioTest, SourcePlaysItsClipForTheClipLengthThenStops) {
  AudioSource& horn = source("horn");
  frames(2);
  // The driver's first update comes in the next frame, so the source is set in time.
  scene.createObject("driver").addComponent<PlayInUpdate>().source = &horn;
  frames(1);  // started during this frame's update
  EXPECT_TRUE(horn.isPlaying());
  frames(7);  // 0.875 s later
  EXPECT_TRUE(horn.isPlaying());
  frames(1);  // 1 s: the clip is over
  EXPECT_FALSE(horn.isPlaying());
  // The voice itself must be gone from the backend, not just reported as finished by the source.
  EXPECT_TRUE(backend->voices().empty());
  // One start only: the driver has been updated in every frame since, and another play would have
  // been listed here.
  ASSERT_EQ(audio->played().size(), 1u);
  EXPECT_EQ(audio->played().back().clip, "horn");
}

TEST_F(AudioTest, LoopKeepsPlayingUntilStopped) {
  AudioSource& horn = source("horn");
  horn.loop = true;
  horn.play();
  frames(40);  // 5 s of a 1 s clip
  EXPECT_TRUE(horn.isPlaying());
  horn.stop();
  // No frame is run in between, so stopping must take effect at once.
  EXPECT_FALSE(horn.isPlaying());
  EXPECT_TRUE(backend->voices().empty());
}

TEST_F(AudioTest, ChoosingAClipStopsOnlyWhenItIsAnotherClip) {
  AudioSource& s = source("horn");
  s.loop = true;
  s.play();
  const VoiceId first = backend->voices().at(0).id;

  // Choosing the clip it already has must leave the same voice running, which the unchanged id
  // shows; a restart would also read as playing.
  s.setClip("horn");
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(backend->voices().at(0).id, first);

  // Another clip stops the old voice but does not start the new one; that takes a play of its own.
  s.setClip("bell");
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(backend->voices().empty());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(audio->played().back().clip, "bell");
  EXPECT_EQ(backend->voices().at(0).length, 0.5);

  s.play();  // play again restarts rather than adding a second voice
  EXPECT_EQ(backend->voices().size(), 1u);
}

TEST_F(AudioTest, UnknownClipsPlayNothingAndAreLoggedOnce) {
  // Must exist before the first failed play, or the one line logged for it would be missed.
  LogCapture log;
  EXPECT_FALSE(audio->playClipAtPoint("nope", {}));
  EXPECT_FALSE(audio->playClipAtPoint("nope", {}));
  AudioSource& s = source("missing");
  s.play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(backend->voices().empty());
  // The list holds sounds that really started, so refused ones leave no entry.
  EXPECT_TRUE(audio->played().empty());
  long nopeLines = std::count_if(log.lines().begin(), log.lines().end(),
                                 [](const std::string& l) { return l.find("\"nope\"") != std::string::npos; });
  EXPECT_EQ(nopeLines, 1);
  EXPECT_TRUE(log.contains("\"missing\""));
}

TEST_F(AudioTest, GainFallsOffWithDistanceFromTheListener) {
  // Moved off the origin so that a gain worked out from the world position alone would come out
  // wrong.
  e.find("Listener")->transform().localPosition = {10, 0, 0};
  // The expected gains are the volume, held to 1, times 15 / distance once past 15 m. At 30 m that
  // is 15/30 = 0.5; at 50 m with volume 0.5 it is 0.5 * 15/50 = 0.15.
  struct Case {
    glm::vec3 at;
    float volume;
    float gain;
  } cases[] = {
      {{10, 0, 0}, 1.0f, 1.0f},   // at the listener
      {{25, 0, 0}, 1.0f, 1.0f},   // 15 m: still full volume
      {{10, 30, 0}, 1.0f, 0.5f},  // 30 m
      {{10, 0, -50}, 0.5f, 0.15f},
      {{10, 0, 0}, 2.0f, 1.0f},   // volume clamps to 1
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(audio->playClipAtPoint("bell", c.at, c.volume));
    // The newest voice is last, so back() is the one just started although the earlier ones are
    // still there.
    EXPECT_FLOAT_EQ(backend->voices().back().gain, c.gain) << c.at.x << "," << c.at.y << "," << c.at.z;
  }

  // A playing source follows its object.
  AudioSource& s = source("horn", {10, 0, 0});
  s.loop = true;
  s.play();
  s.transform().localPosition = {70, 0, 0};
  // A voice's gain follows its object when a frame runs. The source is now 60 m from the listener:
  // 15/60 = 0.25.
  frames(1);
  EXPECT_FLOAT_EQ(backend->voices().back().gain, 0.25f);
}

TEST_F(AudioTest, ListenerVolumeIsTheMasterVolumeAndClamps) {
  struct Case {
    float set, expected;
  } cases[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-1.0f, 0.0f}};
  for (const Case& c : cases) {
    audio->setListenerVolume(c.set);
    EXPECT_EQ(audio->listenerVolume(), c.expected);
    // The backend must receive the clamped value too, not the one that was asked for.
    EXPECT_EQ(backend->masterVolume(), c.expected);
  }
}

TEST_F(AudioTest, DisablingOrDestroyingASourceStopsIt) {
  struct Case {
    const char* how;
    void (*act)(Engine&, AudioSource&);
  } cases[] = {
      {"disable", [](Engine&, AudioSource& s) { s.setEnabled(false); }},
      {"deactivate", [](Engine&, AudioSource& s) { s.gameObject().setActive(false); }},
      {"destroy component", [](Engine& en, AudioSource& s) { en.destroy(s); }},
      {"destroy object", [](Engine& en, AudioSource& s) { en.destroy(s.gameObject()); }},
  };
  for (const Case& c : cases) {
    AudioSource& s = source("horn");
    // Looped so that the voice cannot end by itself and pass for one that was stopped.
    s.loop = true;
    s.play();
    frames(1);
    // Exactly one also shows that the case before left no voice behind.
    ASSERT_EQ(backend->voices().size(), 1u) << c.how;
    c.act(e, s);
    // The check comes a frame later, so a stop that takes hold during the frame counts as well.
    frames(1);
    EXPECT_TRUE(backend->voices().empty()) << c.how;
  }
}

TEST_F(AudioTest, ThePlayedListKeepsTheLastStartsInOrderOnceItIsFull) {
  // Each start carries its number as x, and odd numbers play the bell, so an entry shows which
  // start it was.
  for (int i = 0; i < 300; ++i) audio->playClipAtPoint(i % 2 ? "bell" : "horn", {float(i), 0.0f, 0.0f});
  const Audio::PlayedLog& played = audio->played();
  ASSERT_EQ(played.size(), 256u);
  // 300 starts into 256 places drop the oldest 44, numbers 0 to 43.
  EXPECT_EQ(played.front().position.x, 44.0f);
  EXPECT_EQ(played.back().position.x, 299.0f);
  EXPECT_EQ(played.back().clip, "bell");
  float expected = 44.0f;
  for (const Audio::Played& p : played) {
    EXPECT_EQ(p.position.x, expected);
    EXPECT_EQ(p.clip, int(expected) % 2 ? "bell" : "horn");
    ++expected;
  }
  // 44 + 256 = 300: the loop went through every entry, oldest first, with none skipped or
  // repeated.
  EXPECT_EQ(expected, 300.0f);
}
