/*
 * Passes one SDL event at a time to the engine's Input, after turning key codes into engine keys
 * and positions into surface pixels counted from the bottom left. It keeps no state: the caller
 * supplies the current sizes with each event. The result tells whether the event was an input
 * event, not whether it had an effect, so a key without a translation still returns true.
 */
#include "engine/backend/SdlInput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Input.h"

namespace Kelvarin::Engine {

namespace {

Key Translate(SDL_Keycode k) {
  // The ranges are mapped by offset, so the engine's A to Z, Alpha0 to Alpha9 and F1 to F12 must
  // each stay consecutive and in order: SDLK_c is 2 past SDLK_a and becomes Key::A + 2.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::KeypadEnter;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    // Keys without an entry, such as the keypad digits, end here and are dropped by
    // DeliverSdlInput.
    default: return Key::None;
  }
}

Vec2 FromWindow(int x, int y, const SdlSurfaceSize& s) {
  // The max keeps a window of size zero from dividing by zero. With a window of 800x600 on a
  // surface of 1600x1200 both scales are 2, so (100, 50) becomes (200, 1200 - 100) = (200, 1100).
  float sx = static_cast<float>(s.pixelWidth) / static_cast<float>(std::max(1, s.windowWidth));
  float sy = static_cast<float>(s.pixelHeight) / static_cast<float>(std::max(1, s.windowHeight));
  return {static_cast<float>(x) * sx, static_cast<float>(s.pixelHeight) - static_cast<float>(y) * sy};
}

// Touch positions come as fractions of the window.
Vec2 FromFraction(float x, float y, const SdlSurfaceSize& s) {
  // Clamped so that a touch stays on the surface; y is flipped as in FromWindow. On 1600x1200,
  // (0.25, 0.25) becomes (400, 900).
  return {std::clamp(x, 0.0f, 1.0f) * static_cast<float>(s.pixelWidth),
          (1 - std::clamp(y, 0.0f, 1.0f)) * static_cast<float>(s.pixelHeight)};
}

bool Button(Uint8 b, MouseButton& out) {
  switch (b) {
    case SDL_BUTTON_LEFT: out = MouseButton::Left; return true;
    case SDL_BUTTON_RIGHT: out = MouseButton::Right; return true;
    case SDL_BUTTON_MIDDLE: out = MouseButton::Middle; return true;
    default: return false;
  }
}

}  // namespace

bool DeliverSdlInput(const SDL_Event& e, const SdlSurfaceSize& size, Input& input) {
  switch (e.type) {
    // SDL also reports touches as a mouse and the mouse as touches; each is taken from
    // its own events only, or a finger would make two touches.
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      input.MouseMoved(FromWindow(e.motion.x, e.motion.y, size));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      MouseButton b;
      // `b` is set only when Button returns true; side buttons are swallowed here.
      if (!Button(e.button.button, b)) return true;
      // The position goes first, so the press or release counts where it happened even if no
      // motion event came before it.
      input.MouseMoved(FromWindow(e.button.x, e.button.y, size));
      input.MouseButtonChanged(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
      // SDL reports a flipped ("natural") wheel with its signs reversed; multiplying by -1 undoes
      // that.
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      input.MouseWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key sends repeated key-downs; only the first press and the release are passed on.
      if (e.key.repeat) return true;
      Key k = Translate(e.key.keysym.sym);
      if (k != Key::None) input.KeyChanged(k, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_TEXTINPUT:
      input.TextEntered(e.text.text);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      Vec2 p = FromFraction(e.tfinger.x, e.tfinger.y, size);
      std::int64_t id = e.tfinger.fingerId;
      if (e.type == SDL_FINGERDOWN) input.FingerDown(id, p);
      else if (e.type == SDL_FINGERMOTION) input.FingerMoved(id, p);
      else input.FingerUp(id, p);
      return true;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases made while another window has the focus do not arrive here, so held input would
        // otherwise stay down.
        input.ReleaseAll();
        return true;
      }
      // Other window events, such as a resize, are left to the caller.
      return false;
    default:
      return false;
  }
}

}  // namespace Kelvarin::Engine
