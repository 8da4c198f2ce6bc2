// SDL's events as the engine's input events: pixel positions with the origin at the
// bottom-left, touches with small indices, keys by lower-case name, the back key.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/platform.hpp"

using namespace engine;
using Type = InputEvent::Type;

namespace {

// Positions are in window units with y counted down from the top, as SDL gives them. The which
// field tells a real mouse from the one SDL makes up from touches, marked SDL_TOUCH_MOUSEID.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}

// Finger positions are fractions of the window from 0 to 1, again with y downwards, and SDL's
// finger ids can be any number.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL sends further key-down events while a key is held and marks them with repeat.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event padButton(Uint32 type, SDL_GameControllerButton b) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.button = static_cast<Uint8>(b);
  return e;
}

// Stick axes run from -32768 to 32767 with negative y meaning up; triggers run from 0 upwards.
SDL_Event padAxis(SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}

// One SDL event and the input events it should give. The window size is in window units and the
// drawable size in pixels; they differ on a high-DPI screen. An empty expected list means the
// event is dropped.
struct Case {
  const char* what;
  SDL_Event event;
  glm::ivec2 window{1280, 800};
  glm::ivec2 drawable{1280, 800};
  std::vector<InputEvent> expected;
};

// The size check is an ASSERT because the loop indexes both lists; on a mismatch it leaves this
// helper, though not the calling test.
void expectSame(const std::vector<InputEvent>& got, const std::vector<InputEvent>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << what;
    EXPECT_EQ(got[i].key, want[i].key) << what;
    EXPECT_EQ(got[i].fingerId, want[i].fingerId) << what;
    // Keys and the back key carry no position, so it is compared only where one is expected.
    if (want[i].hasPosition) {
      EXPECT_FLOAT_EQ(got[i].position.x, want[i].position.x) << what;
      EXPECT_FLOAT_EQ(got[i].position.y, want[i].position.y) << what;
    }
  }
}

TEST(SdlEvents, SingleEventsBecomeInputEvents) {
  // Mouse positions point at pixel centres, hence the halves: row 0 from the top becomes 800 - 0.5
  // = 799.5. In the high-DPI case the scale is 2, so x = 10.5 * 2 = 21 and y = 800 - 20.5 * 2 =
  // 759.
  const std::vector<Case> cases = {
      {"top-left pixel is the top row from below", mouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), {1280, 800}, {1280, 800},
       {InputEvent::pointerDown({0.5f, 799.5f})}},
      {"release keeps its position", mouseButton(SDL_MOUSEBUTTONUP, 10, 20), {1280, 800}, {1280, 800},
       {InputEvent::pointerUp({10.5f, 779.5f})}},
      {"high-DPI window: window units to pixels", mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), {640, 400}, {1280, 800},
       {InputEvent::pointerDown({21.0f, 759.0f})}},
      {"mouse made up from a touch is dropped", mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
       {1280, 800}, {1280, 800}, {}},
      {"right button is not the pointer", mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT), {1280, 800},
       {1280, 800}, {}},
      {"letter key", key(SDL_KEYDOWN, SDLK_h), {1280, 800}, {1280, 800}, {InputEvent::keyDown("h")}},
      {"named key", key(SDL_KEYUP, SDLK_UP), {1280, 800}, {1280, 800}, {InputEvent::keyUp("up")}},
      {"space", key(SDL_KEYDOWN, SDLK_SPACE), {1280, 800}, {1280, 800}, {InputEvent::keyDown("space")}},
      {"key repeat is not a press", key(SDL_KEYDOWN, SDLK_h, true), {1280, 800}, {1280, 800}, {}},
      {"escape is the back key", key(SDL_KEYDOWN, SDLK_ESCAPE), {1280, 800}, {1280, 800}, {InputEvent::back()}},
      {"Android back is the back key", key(SDL_KEYDOWN, SDLK_AC_BACK), {1280, 800}, {1280, 800}, {InputEvent::back()}},
      {"back key release is nothing", key(SDL_KEYUP, SDLK_ESCAPE), {1280, 800}, {1280, 800}, {}},
      {"gamepad button", padButton(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A), {1280, 800}, {1280, 800},
       {InputEvent::keyDown("gamepad a")}},
      {"gamepad start", padButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START), {1280, 800}, {1280, 800},
       {InputEvent::keyUp("gamepad start")}},
  };
  for (const Case& c : cases) {
    // A fresh translator for each case, since it remembers fingers and held axes between calls.
    SdlEventTranslator t;
    std::vector<InputEvent> out;
    t.translate(c.event, c.window, c.drawable, out);
    expectSame(out, c.expected, c.what);
  }
}

// Ids 7001 and 42 get indices 0 and 1. When 7001 lifts, 42 keeps index 1 and the next finger, 99,
// takes the free 0. Positions are scaled and flipped without a half-pixel shift: (0.25, 0.25) on
// 1000 by 500 gives x = 250 and y = 0.75 * 500 = 375.
TEST(SdlEvents, FingersGetTheLowestFreeIndex) {
  SdlEventTranslator t;
  std::vector<InputEvent> out;
  const glm::ivec2 size{1000, 500};
  t.translate(finger(SDL_FINGERDOWN, 7001, 0.25f, 0.25f), size, size, out);
  t.translate(finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f), size, size, out);
  t.translate(finger(SDL_FINGERUP, 7001, 0.3f, 0.2f), size, size, out);
  t.translate(finger(SDL_FINGERMOTION, 42, 0.6f, 0.5f), size, size, out);
  t.translate(finger(SDL_FINGERDOWN, 99, 0.1f, 0.9f), size, size, out);
  // A motion from an unknown finger must add nothing, nor claim an index.
  t.translate(finger(SDL_FINGERMOTION, 5, 0.1f, 0.9f), size, size, out);  // never went down
  expectSame(out,
             {InputEvent::touchBegin(0, {250, 375}), InputEvent::touchBegin(1, {500, 250}),
              InputEvent::touchEnd(0, {300, 400}), InputEvent::touchMove(1, {600, 250}),
              InputEvent::touchBegin(0, {100, 50})},
             "finger indices");
}

// The translator keeps the held state of each axis and sends keys only when it changes. One
// translator therefore has to see the whole sequence, in order.
TEST(SdlEvents, SticksAndTriggersAreKeysPastHalfWay) {
  SdlEventTranslator t;
  std::vector<InputEvent> out;
  const glm::ivec2 size{1280, 800};
  t.translate(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -10000), size, size, out);  // not far enough
  t.translate(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -30000), size, size, out);
  t.translate(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -31000), size, size, out);  // still held: no new press
  // One axis event gives two input events here: the release of up comes before the press of down,
  // so the two directions are never held together.
  t.translate(padAxis(SDL_CONTROLLER_AXIS_LEFTY, 30000), size, size, out);   // straight through to down
  t.translate(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32000), size, size, out);
  // Centring the stick releases only the stick's key; the trigger is another axis and stays held,
  // so no release for it is expected.
  t.translate(padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0), size, size, out);
  expectSame(out,
             {InputEvent::keyDown("gamepad leftstick up"), InputEvent::keyUp("gamepad leftstick up"),
              InputEvent::keyDown("gamepad leftstick down"), InputEvent::keyDown("gamepad righttrigger"),
              InputEvent::keyUp("gamepad leftstick down")},
             "axes");
}

TEST(SdlEvents, WindowEventsAreReportedNotTranslated) {
  SdlEventTranslator t;
  std::vector<InputEvent> out;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  // SDL groups window changes under one event type, and this second field says which change it
  // was.
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  // Quit and resize come back as the return value for the caller to act on, and the list of input
  // events stays empty.
  EXPECT_EQ(t.translate(quit, {1, 1}, {1, 1}, out), SdlEventTranslator::Outcome::Quit);
  EXPECT_EQ(t.translate(resized, {1, 1}, {1, 1}, out), SdlEventTranslator::Outcome::Resized);
  EXPECT_TRUE(out.empty());
}

}  // namespace
