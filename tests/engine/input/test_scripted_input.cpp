// Scripts played in a running engine at a fixed frame clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gui/gui.hpp"
#include "engine/input/input.hpp"

using namespace engine;

namespace {

class ScriptedPlay : public ::testing::Test {
 protected:
  ScriptedPlay() { e.install(std::make_unique<ScreenGui>()); }

  void play(const std::string& script) {
    InputScript parsed = parseInputScript(script);
    ASSERT_TRUE(parsed.ok()) << parsed.error->message;
    auto scripted = std::make_unique<ScriptedInputSource>(std::move(parsed.events));
    source = scripted.get();
    input = &e.install(std::make_unique<Input>(std::move(scripted)));
  }

  ScreenImage& image(const std::string& name, glm::vec2 anchor, PixelRect inset) {
    GameObject& o = e.scenes().activeScene().createObject(name);
    o.transform().setPosition({anchor.x, anchor.y, 0.0f});
    auto& img = o.addComponent<ScreenImage>();
    img.pixelInset = inset;
    return img;
  }

  // Runs frames up to and including frame `last`; `each` looks at the input after each.
  void runTo(long last, const std::function<void(long frame)>& each = {}) {
    while (e.time().frameCount() < last) {
      e.frame(1.0 / fps);
      if (each) each(e.time().frameCount());
    }
  }

  double fps = 60.0;
  Engine e{EngineConfig{1280, 800}};
  Input* input = nullptr;
  ScriptedInputSource* source = nullptr;
};

}  // namespace

TEST_F(ScriptedPlay, EventsLandOnTheFirstFrameThatReachesTheirTimeEvenWhilePaused) {
  struct Case {
    double fps;
    long pressFrame, releaseFrame;
  };
  for (const Case c : {Case{60, 90, 120}, Case{30, 45, 60}, Case{50, 75, 100}, Case{144, 216, 288}}) {
    Engine engine{EngineConfig{1280, 800}};
    InputScript s = parseInputScript("1.5 press 0.25 0.5\n2.0 release\n");
    Input& in = engine.install(std::make_unique<Input>(std::make_unique<ScriptedInputSource>(std::move(s.events))));
    engine.time().setTimeScale(0.0f);  // a pause must not stop the script
    std::vector<long> pressed, released;
    while (engine.time().frameCount() < c.releaseFrame + 5) {
      engine.frame(1.0 / c.fps);
      if (in.pointerPressed()) pressed.push_back(engine.time().frameCount());
      if (in.pointerReleased()) released.push_back(engine.time().frameCount());
    }
    EXPECT_EQ(pressed, std::vector<long>{c.pressFrame}) << c.fps << " fps";
    EXPECT_EQ(released, std::vector<long>{c.releaseFrame}) << c.fps << " fps";
    EXPECT_EQ(in.pointerPosition(), glm::vec2(320.0f, 400.0f));
  }
}

TEST_F(ScriptedPlay, TapHitsTheElementWhereItIsDrawnWhenTheTapPlays) {
  ScreenImage& play_ = image("play", {0.5f, 0.25f}, {10.0f, 20.0f, 100.0f, 40.0f});
  play("1.5 tap play\n");
  runTo(60);
  play_.transform().setPosition({0.25f, 0.25f, 0.0f});  // moves before the tap: x 330..430, y 220..260

  std::vector<std::string> seen;
  runTo(93, [&](long frame) {
    if (input->pointerPressed() || input->pointerReleased())
      seen.push_back(std::to_string(frame) + (input->pointerPressed() ? " press" : " release") +
                     (play_.hit(input->pointerPosition()) ? " inside" : " outside"));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"90 press inside", "91 release inside"}));
  EXPECT_EQ(input->pointerPosition(), glm::vec2(380.0f, 240.0f));
  EXPECT_TRUE(source->finished());
}

TEST_F(ScriptedPlay, TapsAtTheSameTimeFollowOneAnother) {
  ScreenImage& a = image("A", {0.1f, 0.1f}, {0.0f, 0.0f, 50.0f, 50.0f});
  ScreenImage& b = image("B", {0.6f, 0.6f}, {0.0f, 0.0f, 50.0f, 50.0f});
  play("1.0 tap A\n1.0 tap B\n");
  std::vector<std::string> seen;
  runTo(70, [&](long frame) {
    const char* where = a.hit(input->pointerPosition()) ? "A" : b.hit(input->pointerPosition()) ? "B" : "?";
    if (input->pointerPressed()) seen.push_back(std::to_string(frame) + " press " + where);
    if (input->pointerReleased()) seen.push_back(std::to_string(frame) + " release " + where);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"60 press A", "61 release A", "62 press B", "63 release B"}));
}

TEST_F(ScriptedPlay, TouchOnANamedElementStaysDownUntilItEnds) {
  image("SliderThumb", {0.9f, 0.2f}, {-20.0f, -20.0f, 40.0f, 40.0f});  // centre (1152, 160)
  play("1.0 touch 0 began @SliderThumb\n"
       "1.5 touch 0 moved 0.1 0.9\n"
       "2.0 touch 0 ended\n");

  std::vector<std::string> phases;  // one entry per change of phase
  runTo(125, [&](long) {
    std::string now = input->touchCount() == 0 ? "none" : std::to_string(static_cast<int>(input->touch(0).phase));
    if (phases.empty() || phases.back() != now) phases.push_back(now);
    if (input->touchCount() == 1 && input->touch(0).phase == TouchPhase::Began) {
      EXPECT_EQ(input->touch(0).position, glm::vec2(1152.0f, 160.0f));
      EXPECT_TRUE(input->pointerPressed());
    }
    if (e.time().frameCount() == 90) {
      EXPECT_EQ(input->touch(0).position, glm::vec2(128.0f, 720.0f));
      EXPECT_EQ(input->touch(0).deltaPosition, glm::vec2(128.0f - 1152.0f, 720.0f - 160.0f));
    }
    if (e.time().frameCount() == 120) {
      EXPECT_TRUE(input->pointerReleased());
    }
  });
  const auto p = [](TouchPhase ph) { return std::to_string(static_cast<int>(ph)); };
  EXPECT_EQ(phases, (std::vector<std::string>{"none", p(TouchPhase::Began), p(TouchPhase::Stationary),
                                              p(TouchPhase::Moved), p(TouchPhase::Stationary),
                                              p(TouchPhase::Ended), "none"}));
}

TEST_F(ScriptedPlay, MissingElementsAreLoggedWithTheirLineAndSkipped) {
  GameObject& hidden = image("Hidden", {0.5f, 0.5f}, {0.0f, 0.0f, 10.0f, 10.0f}).gameObject();
  hidden.setActive(false);
  play("0.1 tap Nowhere\n"
       "0.2 touch 0 began 0.5 0.5\n"
       "0.3 touch 0 moved @Hidden\n"
       "0.4 touch 0 ended @Hidden\n");
  LogCapture log;
  bool anyPress = false;
  long endedOn = 0;
  runTo(30, [&](long frame) {
    if (frame < 12 && input->pointerPressed()) anyPress = true;
    if (input->touchCount() == 1 && input->touch(0).phase == TouchPhase::Ended) {
      endedOn = frame;
      EXPECT_EQ(input->touch(0).position, glm::vec2(640.0f, 400.0f));  // where it was
    }
  });
  EXPECT_FALSE(anyPress);
  EXPECT_EQ(endedOn, 24);  // a lift is never lost, so no finger stays down for good
  EXPECT_TRUE(log.contains("input script line 1: no active element \"Nowhere\"")) << testing::PrintToString(log.lines());
  EXPECT_TRUE(log.contains("input script line 3: no active element \"Hidden\""));
  EXPECT_TRUE(log.contains("input script line 4: no active element \"Hidden\""));
}

TEST_F(ScriptedPlay, KeyIsPressedAndReleasedOverTwoFramesAndBackLastsOne) {
  play("0.5 key h\n0.5 back\n");
  std::vector<std::string> seen;
  runTo(35, [&](long frame) {
    if (input->keyPressed("h")) seen.push_back(std::to_string(frame) + " h pressed");
    if (input->keyReleased("h")) seen.push_back(std::to_string(frame) + " h released");
    if (input->backPressed()) seen.push_back(std::to_string(frame) + " back");
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"30 h pressed", "30 back", "31 h released"}));
}
