/*
 * Opens the audio device, turns a clip into a mixer chunk when it is first started, and plays
 * chunks on numbered voices. Chunks are kept by clip id until the object is destroyed, so starting
 * a clip again converts nothing. The mixer gives a finished voice's number to later clips, so Stop
 * and SetVolume take the clip as well and act only while the voice still holds that clip's chunk.
 */
#include "engine/backend/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/LazyLibrary.h"
#include "engine/Log.h"

namespace Kelvarin::Engine {

namespace {

// Open allocates this many channels and VolumeOf searches the same range. Once all are busy, Start
// returns -1.
constexpr int kVoices = 32;

// ALSA prints its own errors to standard error: on a machine without a sound card, SDL's
// probe of ALSA's default device writes nine lines of configuration errors there before
// SDL reports the failure, which the warning below says in one line. The handler, set
// before SDL opens ALSA, keeps them out of the terminal; where ALSA is not installed
// there is nothing to quieten.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() {
  static LazyLibrary alsa("libasound.so.2");
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = FindFunction<SetHandler>(alsa, "snd_lib_error_set_handler")) set(&IgnoreAlsaError);
}

bool OpenDevice() {
  QuietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // Leaves no initialised subsystem behind: SDL picks its driver when audio is initialised, so
    // the dummy driver can take over in Open only after this one has quit.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// The clip as a WAVE file in memory, which the mixer converts to the device's format.
std::vector<std::uint8_t> AsWave(const AudioClip& clip) {
  // Two bytes a sample: 88200 samples give 176400 bytes of data after the 44 of the header.
  const std::uint32_t data = static_cast<std::uint32_t>(clip.Samples().size() * 2);
  std::vector<std::uint8_t> out(44 + data);
  // WAVE numbers are little-endian whatever the machine: 44100 (0xAC44) is written as 44 AC 00 00.
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  std::memcpy(out.data(), "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the header's 44.
  put32(4, 36 + data);
  std::memcpy(out.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, static_cast<std::uint16_t>(clip.Channels()));
  put32(24, static_cast<std::uint32_t>(clip.Rate()));
  put32(28, static_cast<std::uint32_t>(clip.Rate() * clip.Channels() * 2));
  put16(32, static_cast<std::uint16_t>(clip.Channels() * 2));
  put16(34, 16);
  std::memcpy(out.data() + 36, "data", 4);
  put32(40, data);
  for (std::size_t i = 0; i < clip.Samples().size(); ++i)
    put16(44 + 2 * i, static_cast<std::uint16_t>(clip.Samples()[i]));
  return out;
}

// Clamps, then rounds to the mixer's 0 to 128 steps: 0.7 gives 89.6 + 0.5, cut to 90.
int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(Log& log, std::string* why) {
  bool open = OpenDevice();
  if (!open) {
    log.Warning(std::string("no sound device (") + SDL_GetError() + "); sound plays into the dummy driver");
    // Override priority makes the hint win over an SDL_AUDIODRIVER set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    open = OpenDevice();
  }
  if (!open) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  Mix_AllocateChannels(kVoices);
  // The constructor is private, so make_unique cannot reach it. From here on the destructor undoes
  // OpenDevice.
  std::unique_ptr<MixerAudio> audio(new MixerAudio());
  const char* driver = SDL_GetCurrentAudioDriver();
  audio->driver_ = driver ? driver : "";
  return audio;
}

MixerAudio::~MixerAudio() {
  // Voices stop before their chunks are freed, and the chunks go while the mixer is still open.
  Mix_HaltChannel(-1);
  for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::ChunkFor(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.Id()); it != chunks_.end()) return it->second;
  const std::vector<std::uint8_t> wave = AsWave(clip);
  // The mixer converts into a buffer of its own, so `wave` may go at return; the 1 has it close
  // the SDL_RWops too. A failed load is not remembered, so the next Start tries again.
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size())), 1);
  if (chunk) {
    chunks_[clip.Id()] = chunk;
    names_[chunk] = clip.Name();
  }
  return chunk;
}

int MixerAudio::Start(const AudioClip& clip, float volume, bool loop) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return -1;
  const int voice = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  // A channel keeps the volume of whatever it played before, so it is set on each start.
  if (voice >= 0) Mix_Volume(voice, MixVolume(volume));
  return voice;
}

void MixerAudio::Stop(int voice, const AudioClip& clip) {
  auto it = chunks_.find(clip.Id());
  if (voice < 0 || it == chunks_.end()) return;
  // Mix_GetChunk still names the last chunk after a voice has ended, so playing is tested as well.
  if (Mix_Playing(voice) && Mix_GetChunk(voice) == it->second) Mix_HaltChannel(voice);
}

void MixerAudio::SetVolume(int voice, const AudioClip& clip, float volume) {
  auto it = chunks_.find(clip.Id());
  if (voice < 0 || it == chunks_.end()) return;
  if (Mix_GetChunk(voice) == it->second) Mix_Volume(voice, MixVolume(volume));
}

bool MixerAudio::Sounding(int voice) const { return voice >= 0 && Mix_Playing(voice) != 0; }

std::optional<float> MixerAudio::VolumeOf(std::string_view clipName) const {
  std::optional<float> loudest;
  for (int voice = 0; voice < kVoices; ++voice) {
    if (!Mix_Playing(voice)) continue;
    auto it = names_.find(Mix_GetChunk(voice));
    if (it == names_.end() || it->second != clipName) continue;
    // A volume of -1 only asks: 64 of 128 reads as 0.5.
    const float volume = static_cast<float>(Mix_Volume(voice, -1)) / MIX_MAX_VOLUME;
    if (!loudest || volume > *loudest) loudest = volume;
  }
  return loudest;
}

}  // namespace Kelvarin::Engine
