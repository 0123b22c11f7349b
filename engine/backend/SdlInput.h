#pragma once

// Turns SDL's events into the engine's input events. Kept apart from the window so that
// the translation can be checked with made-up events and no display.

union SDL_Event;

namespace Kelvarin::Engine {

class Input;

// The window's size in SDL's window coordinates and its drawing surface in pixels; they
// differ on high-density screens, and the engine's screen points are surface pixels
// with the origin at the bottom left.
struct SdlSurfaceSize {
  int windowWidth = 1, windowHeight = 1;
  int pixelWidth = 1, pixelHeight = 1;
};

// Delivers what `event` means for input; returns false for events that are not input.
bool DeliverSdlInput(const SDL_Event& event, const SdlSurfaceSize& size, Input& input);

}  // namespace Kelvarin::Engine
