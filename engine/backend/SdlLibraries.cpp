// The SDL2 and SDL2_mixer functions the window and the sound call, forwarding to the
// libraries opened on the first call (see engine/LazyLibrary.h): a process that opens no
// window and plays no sound never maps them, nor the display, audio and codec libraries
// they bring. Each returns the function's own failure value when its library cannot be
// opened, and SDL_GetError then says why.

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#include "engine/LazyLibrary.h"

namespace {

using Kelvarin::Engine::LazyLibrary;

// Constructed on the first call rather than at program start, and shared by the SDL forwarders
// below.
LazyLibrary& Sdl() {
  static LazyLibrary library("libSDL2-2.0.so.0");
  return library;
}

// Separate from Sdl(), so the window functions work without the mixer library being looked for.
LazyLibrary& Mixer() {
  static LazyLibrary library("libSDL2_mixer-2.0.so.0");
  return library;
}

// Kept for SDL_GetError's caller, which reads it after the call that failed.
std::string& OpenFailure() {
  static std::string text;
  return text;
}

// Looks up `name` as a function pointer of type Function. A null result leaves the library's
// reason in OpenFailure, replacing any earlier one, and the forwarder then returns its fallback.
template <class Function>
Function Target(LazyLibrary& library, const char* name) {
  Function f = Kelvarin::Engine::FindFunction<Function>(library, name);
  if (!f) OpenFailure() = library.Error();
  return f;
}

}  // namespace

// The library's function of the name being defined, found once.
#define VDN_TARGET(library, name) static const auto target = Target<decltype(&name)>(library(), #name)

extern "C" {

const char* SDL_GetError(void) {
  // VDN_TARGET takes the pointer's type from SDL's own declaration, so a forwarder cannot drift
  // from it. The pointer is static: a lookup that failed is not tried again, and later calls go
  // straight to the fallback.
  VDN_TARGET(Sdl, SDL_GetError);
  // The lookup above comes first, so if SDL itself cannot be opened its reason is already recorded
  // here. A recorded reason goes before SDL's own message, because SDL knows nothing of a library
  // that failed to open.
  if (!OpenFailure().empty() || !target) return OpenFailure().c_str();
  return target();
}

int SDL_InitSubSystem(Uint32 flags) {
  VDN_TARGET(Sdl, SDL_InitSubSystem);
  // SDL reports success as 0, so -1 makes a caller such as OpenDevice in MixerAudio.cpp take its
  // failure path.
  return target ? target(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags) {
  VDN_TARGET(Sdl, SDL_QuitSubSystem);
  // Nothing was initialised if the library never opened, so doing nothing is enough.
  if (target) target(flags);
}

void SDL_Quit(void) {
  VDN_TARGET(Sdl, SDL_Quit);
  if (target) target();
}

SDL_bool SDL_SetHintWithPriority(const char* name, const char* value, SDL_HintPriority priority) {
  VDN_TARGET(Sdl, SDL_SetHintWithPriority);
  return target ? target(name, value, priority) : SDL_FALSE;
}

const char* SDL_GetCurrentAudioDriver(void) {
  VDN_TARGET(Sdl, SDL_GetCurrentAudioDriver);
  // Null is also SDL's answer when no audio driver is initialised, so callers must test for it
  // anyway.
  return target ? target() : nullptr;
}

SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
  VDN_TARGET(Sdl, SDL_RWFromConstMem);
  return target ? target(mem, size) : nullptr;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  VDN_TARGET(Sdl, SDL_CreateWindow);
  // Null is how SDL itself reports a window it could not create.
  return target ? target(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
  VDN_TARGET(Sdl, SDL_DestroyWindow);
  if (target) target(window);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
  VDN_TARGET(Sdl, SDL_GetWindowSize);
  // Without the library `w` and `h` are left untouched, so a caller should set them beforehand.
  if (target) target(window, w, h);
}

int SDL_PollEvent(SDL_Event* event) {
  VDN_TARGET(Sdl, SDL_PollEvent);
  // 0 means that no event is waiting, so a loop that polls until the queue is empty ends at once.
  return target ? target(event) : 0;
}

int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
  VDN_TARGET(Sdl, SDL_WaitEventTimeout);
  // The fallback returns at once, without waiting out `timeout`.
  return target ? target(event, timeout) : 0;
}

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
  VDN_TARGET(Sdl, SDL_GL_SetAttribute);
  return target ? target(attr, value) : -1;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
  VDN_TARGET(Sdl, SDL_GL_CreateContext);
  return target ? target(window) : nullptr;
}

void SDL_GL_DeleteContext(SDL_GLContext context) {
  VDN_TARGET(Sdl, SDL_GL_DeleteContext);
  if (target) target(context);
}

int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
  VDN_TARGET(Sdl, SDL_GL_MakeCurrent);
  return target ? target(window, context) : -1;
}

int SDL_GL_SetSwapInterval(int interval) {
  VDN_TARGET(Sdl, SDL_GL_SetSwapInterval);
  return target ? target(interval) : -1;
}

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
  VDN_TARGET(Sdl, SDL_GL_GetDrawableSize);
  // As with SDL_GetWindowSize, the outputs are not written without the library.
  if (target) target(window, w, h);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  VDN_TARGET(Sdl, SDL_GL_SwapWindow);
  if (target) target(window);
}

int Mix_OpenAudio(int frequency, Uint16 format, int channels, int chunksize) {
  VDN_TARGET(Mixer, Mix_OpenAudio);
  // When the mixer library is missing, MixerAudio's first OpenDevice fails here, and so does its
  // second with the dummy driver, so Open returns null with the recorded reason.
  return target ? target(frequency, format, channels, chunksize) : -1;
}

void Mix_CloseAudio(void) {
  VDN_TARGET(Mixer, Mix_CloseAudio);
  if (target) target();
}

int Mix_AllocateChannels(int numchans) {
  VDN_TARGET(Mixer, Mix_AllocateChannels);
  // 0 says that no channels were allocated.
  return target ? target(numchans) : 0;
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
  VDN_TARGET(Mixer, Mix_LoadWAV_RW);
  // Null is also what a failed load returns, so ChunkFor handles both alike.
  return target ? target(src, freesrc) : nullptr;
}

void Mix_FreeChunk(Mix_Chunk* chunk) {
  VDN_TARGET(Mixer, Mix_FreeChunk);
  if (target) target(chunk);
}

int Mix_PlayChannel(int channel, Mix_Chunk* chunk, int loops) {
  VDN_TARGET(Mixer, Mix_PlayChannel);
  // -1 is also the mixer's answer when no channel is free; MixerAudio::Start hands it on as "no
  // voice".
  return target ? target(channel, chunk, loops) : -1;
}

int Mix_HaltChannel(int channel) {
  VDN_TARGET(Mixer, Mix_HaltChannel);
  return target ? target(channel) : 0;
}

int Mix_Playing(int channel) {
  VDN_TARGET(Mixer, Mix_Playing);
  // 0 reads as "not playing", so Sounding returns false and VolumeOf skips the voice.
  return target ? target(channel) : 0;
}

Mix_Chunk* Mix_GetChunk(int channel) {
  VDN_TARGET(Mixer, Mix_GetChunk);
  // Null is also the mixer's answer for a channel that has had no chunk.
  return target ? target(channel) : nullptr;
}

int Mix_Volume(int channel, int volume) {
  VDN_TARGET(Mixer, Mix_Volume);
  return target ? target(channel, volume) : 0;
}

}  // extern "C"
