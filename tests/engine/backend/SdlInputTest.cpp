/*
 * Feeds hand-made SDL events to DeliverSdlInput and checks what the engine's Input reports, with
 * no window opened. The fixture's helpers fill in an event and deliver it at once, but the tests
 * run engine.Frame() before reading the input, so events delivered between two frames are seen
 * together. State carries over from frame to frame: a key stays held until something releases it.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/backend/SdlInput.h"
#include "tests/engine/Probe.h"

namespace Kelvarin::Engine {
namespace {

using Testing::LogCapture;
using Testing::QuietConfig;

// Zeroes the whole union, so fields a helper leaves unset read as 0.
SDL_Event Blank(Uint32 type) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  return e;
}

struct SdlInput : ::testing::Test {
  // The order matters: the engine is configured with the capture, and input refers into the
  // engine.
  LogCapture capture;
  Engine engine{QuietConfig(capture)};
  Input& input = engine.GetInput();
  // A high-density screen: twice as many pixels as window units.
  SdlSurfaceSize size{100, 50, 200, 100};

  bool Deliver(const SDL_Event& e) { return DeliverSdlInput(e, size, input); }
  // Motion and button events are different members of the SDL union, so the type decides which is
  // filled; the button is ignored for motion.
  void Mouse(Uint32 type, int x, int y, Uint8 button = 0, Uint32 which = 0) {
    SDL_Event e = Blank(type);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = button;
      e.button.which = which;
    }
    Deliver(e);
  }
  void KeyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e = Blank(type);
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    Deliver(e);
  }
  // SDL gives finger positions as fractions of the window, measured from the top left.
  void Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e = Blank(type);
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Deliver(e);
  }
};

TEST_F(SdlInput, PointerPositionsBecomeSurfacePixelsFromTheBottomLeft) {
  Mouse(SDL_MOUSEMOTION, 10, 5);
  engine.Frame();
  // Two pixels per unit, with y turned over: x = 10 * 2 = 20 and y = 100 - 5 * 2 = 90.
  EXPECT_EQ(input.MousePosition(), (Vec2{20, 90}));

  Mouse(SDL_MOUSEBUTTONDOWN, 25, 25, SDL_BUTTON_LEFT);
  Mouse(SDL_MOUSEMOTION, 40, 40, 0, SDL_TOUCH_MOUSEID);  // SDL's mouse made from a finger
  Finger(SDL_FINGERDOWN, 5, 0.25f, 0.25f);
  Finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f, SDL_MOUSE_TOUCHID);  // SDL's finger made from the mouse
  engine.Frame();
  EXPECT_EQ(input.MousePosition(), (Vec2{50, 50}));
  // The held left button counts as a touch beside finger 5. Finger 6 and the motion to (40, 40)
  // are SDL's own doubles and must be dropped, or one press would count twice.
  ASSERT_EQ(input.TouchCount(), 2u);
  EXPECT_EQ(input.Touches()[0].fingerId, kMouseFingerId);
  EXPECT_EQ(input.Touches()[0].position, (Vec2{50, 50}));
  EXPECT_EQ(input.Touches()[1].fingerId, 5);
  EXPECT_EQ(input.Touches()[1].position, (Vec2{50, 75}));

  Finger(SDL_FINGERMOTION, 5, 0.5f, 0.0f);
  Finger(SDL_FINGERUP, 5, 2.0f, -1.0f);  // outside the window: held to its edge
  Mouse(SDL_MOUSEBUTTONUP, 25, 25, SDL_BUTTON_LEFT);
  engine.Frame();
  EXPECT_EQ(input.FindTouch(5)->phase, TouchPhase::Ended);
  // (2, -1) is held to (1, 0), the top right corner, which is (200, 100) in surface pixels.
  EXPECT_EQ(input.FindTouch(5)->position, (Vec2{200, 100}));
  EXPECT_TRUE(input.GetMouseButtonUp(MouseButton::Left));
}

TEST_F(SdlInput, KeysWheelTextAndFocus) {
  KeyEvent(SDL_KEYDOWN, SDLK_d);
  KeyEvent(SDL_KEYDOWN, SDLK_UP);
  KeyEvent(SDL_KEYDOWN, SDLK_7);
  KeyEvent(SDL_KEYDOWN, SDLK_F5);
  KeyEvent(SDL_KEYDOWN, SDLK_CAPSLOCK);  // not one of ours: ignored
  SDL_Event wheel = Blank(SDL_MOUSEWHEEL);
  wheel.wheel.preciseY = 1.5f;
  // Flipped scrolling reverses the sign, so 1.5 becomes -1.5, and the axis reports a tenth of it,
  // -0.15.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Deliver(wheel);
  SDL_Event text = Blank(SDL_TEXTINPUT);
  std::strcpy(text.text.text, "ü");
  Deliver(text);
  engine.Frame();
  EXPECT_EQ(input.GetAxis("Horizontal"), 1);
  EXPECT_EQ(input.GetAxis("Vertical"), 1);
  EXPECT_TRUE(input.GetKeyDown(Key::Alpha7));
  EXPECT_TRUE(input.GetKeyDown(Key::F5));
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse ScrollWheel"), -0.15f);
  EXPECT_EQ(input.InputString(), "ü");

  KeyEvent(SDL_KEYDOWN, SDLK_d, true);  // repeats are not presses
  engine.Frame();
  EXPECT_FALSE(input.GetKeyDown(Key::D));

  // No key-up was sent for D or Up, so losing the focus itself has to release them.
  SDL_Event focus = Blank(SDL_WINDOWEVENT);
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_TRUE(Deliver(focus));
  engine.Frame();
  EXPECT_FALSE(input.GetKey(Key::D));
  EXPECT_TRUE(input.GetKeyUp(Key::UpArrow));

  EXPECT_FALSE(Deliver(Blank(SDL_QUIT))) << "not input";
}

}  // namespace
}  // namespace Kelvarin::Engine
