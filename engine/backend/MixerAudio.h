#pragma once
// The sound output on SDL2_mixer. Where no sound device can be opened (CI, a server, a
// container) it falls back to SDL's dummy driver, which plays into nothing at the
// device's pace: the game runs the same, and sources still count their clips' lengths
// on the engine's clock.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace Kelvarin::Engine {

class Log;

class MixerAudio : public AudioOutput {
 public:
  // Null, with the reason, when not even the dummy driver opens.
  static std::unique_ptr<MixerAudio> Open(Log& log, std::string* why = nullptr);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  int Start(const AudioClip& clip, float volume, bool loop) override;
  void Stop(int voice, const AudioClip& clip) override;
  void SetVolume(int voice, const AudioClip& clip, float volume) override;

  // The SDL audio driver in use ("dummy" without a device).
  const std::string& Driver() const { return driver_; }
  // Whether the mixer still plays the voice.
  bool Sounding(int voice) const;
  // The volume (0 to 1) of a voice the mixer plays a clip of that name on (the loudest);
  // none when no voice does.
  std::optional<float> VolumeOf(std::string_view clipName) const;

 private:
  MixerAudio() = default;
  Mix_Chunk* ChunkFor(const AudioClip& clip);
  std::string driver_;
  std::map<std::uint64_t, Mix_Chunk*> chunks_;
  std::map<const Mix_Chunk*, std::string> names_;
};

}  // namespace Kelvarin::Engine
