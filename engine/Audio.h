#pragma once
// Sound on the engine's clock. A clip is decoded PCM whose length the engine knows, so
// whether a sound still plays is answered from unscaled engine time, the same headless
// (no device, simulated time) as with a device; an output (the backend's mixer) only
// makes it heard. A playlist that advances when its source stops works either way.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace Kelvarin::Engine {

class Assets;

class AudioClip {
 public:
  // Interleaved 16-bit samples; `rate` per second and channel.
  AudioClip(std::string name, int rate, int channels, std::vector<std::int16_t> samples);
  const std::string& Name() const { return name_; }
  std::uint64_t Id() const { return id_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  const std::vector<std::int16_t>& Samples() const { return samples_; }
  // Seconds.
  double Length() const;

 private:
  std::string name_;
  std::uint64_t id_;
  int rate_;
  int channels_;
  std::vector<std::int16_t> samples_;
};

// A RIFF WAVE file of 8- or 16-bit PCM, mono or stereo; null when it is anything else or
// malformed (sizes past the end, no data).
std::shared_ptr<AudioClip> DecodeWav(std::string name, std::span<const std::uint8_t> bytes);
// "Sounds/Click" reads data/Sounds/Click.wav; null when missing or not a clip.
std::shared_ptr<AudioClip> LoadAudioClip(const Assets& assets, std::string_view resourcePath);

// What makes sounds heard. Voices are the output's numbers; -1 is none.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual int Start(const AudioClip& clip, float volume, bool loop) = 0;
  // Only the voice started for this clip: a voice the output has reused is left alone.
  virtual void Stop(int voice, const AudioClip& clip) = 0;
  virtual void SetVolume(int voice, const AudioClip& clip, float volume) = 0;
};

// The engine's sound service (engine.GetAudio()): the output, none by default.
class Audio {
 public:
  AudioOutput* Output() const { return output_; }
  // Must outlive its use, or be cleared first.
  void SetOutput(AudioOutput* output) { output_ = output; }
  // One-shots started so far, for tests and statistics.
  std::uint64_t started = 0;

 private:
  AudioOutput* output_ = nullptr;
};

// A sound player on an object: its clip, volume and loop; one-shots of any clip beside it.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;

  float Volume() const { return volume_; }
  void SetVolume(float volume);
  void Play();
  void Stop();
  // The source's own clip plays: started, not stopped, and (unless looping) not past its
  // length.
  bool IsPlaying() const;
  // Plays `clip` once, beside the source's own clip, at volume x scale.
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  // One-shots still sounding.
  std::size_t OneShotsPlaying() const;
  double ClipLength() const { return clip ? clip->Length() : 0; }

 protected:
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct Voice {
    std::shared_ptr<AudioClip> clip;
    int voice = -1;
    double end = 0;
  };
  double Now() const;
  void Release(Voice& v);
  float volume_ = 1;
  Voice main_;
  bool playing_ = false;
  mutable std::vector<Voice> oneShots_;
};

}  // namespace Kelvarin::Engine
