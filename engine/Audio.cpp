/*
 * Decodes WAV bytes into clips and plays them through an output that may be absent. A source notes
 * an end time for each sound it starts, in unscaled engine time, and judges from that time alone
 * whether the sound still plays. The output's voice number is kept beside it, to reach the voice
 * while the sound lasts. Starting a sound therefore works the same without an output, where the
 * voice is -1. Disabling or destroying the source releases its own clip and its one-shots.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/Assets.h"
#include "engine/Engine.h"

namespace Kelvarin::Engine {

namespace {

// Atomic, so clips made on different threads still get different ids.
std::atomic<std::uint64_t> nextClipId{1};

// Reads little-endian whatever the host's byte order. The caller must have checked that four bytes
// exist at `at`. Each byte is widened before its shift, so the top one can't run into the sign bit
// of an int.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

// Rate and channels are forced to at least 1 because Length divides by both.
AudioClip::AudioClip(std::string name, int rate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      id_(nextClipId++),
      rate_(std::max(1, rate)),
      channels_(std::clamp(channels, 1, 2)),
      samples_(std::move(samples)) {}

double AudioClip::Length() const {
  // The integer division counts whole frames and drops an incomplete last one: 88201 stereo
  // samples at 44100 give 44100 frames, exactly one second.
  return static_cast<double>(samples_.size() / static_cast<std::size_t>(channels_)) / rate_;
}

std::shared_ptr<AudioClip> DecodeWav(std::string name, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    return nullptr;
  int channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = Le32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Compared by subtraction because body is already known to lie within the bytes, while body +
    // size could wrap where size_t has 32 bits.
    if (size > bytes.size() - body) return nullptr;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || Le16(bytes, body) != 1) return nullptr;  // PCM only
      channels = Le16(bytes, body + 2);
      // A rate too large for int turns negative here and fails the range check below.
      rate = static_cast<int>(Le32(bytes, body + 4));
      bits = Le16(bytes, body + 14);
      if (channels < 1 || channels > 2 || rate < 1000 || rate > 192000 || (bits != 8 && bits != 16)) return nullptr;
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!haveFormat) return nullptr;
      std::vector<std::int16_t> samples;
      if (bits == 16) {
        // An odd last byte is left out, as it is only half a sample.
        samples.resize(size / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
          samples[i] = static_cast<std::int16_t>(Le16(bytes, body + 2 * i));
      } else {
        samples.resize(size);
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512.
        for (std::size_t i = 0; i < samples.size(); ++i)
          samples[i] = static_cast<std::int16_t>((static_cast<int>(bytes[body + i]) - 128) * 256);
      }
      return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(samples));
    }
    // Chunks start at even offsets, so an odd size is followed by a padding byte: a body at 20 of
    // size 5 puts the next chunk at 26.
    at = body + size + (size & 1);
  }
  return nullptr;
}

std::shared_ptr<AudioClip> LoadAudioClip(const Assets& assets, std::string_view resourcePath) {
  std::optional<std::string> text = assets.LoadText(resourcePath);
  if (!text) return nullptr;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text->data());
  return DecodeWav(std::string(resourcePath), std::span<const std::uint8_t>(data, text->size()));
}

// ---- the source ----

double AudioSource::Now() const { return GetEngine().Time().unscaledTime; }

void AudioSource::Release(Voice& v) {
  AudioOutput* out = GetEngine().GetAudio().Output();
  // A voice past its end has stopped by itself and may carry another sound now.
  if (out && v.voice >= 0 && v.clip && (v.end < 0 || Now() < v.end)) out->Stop(v.voice, *v.clip);
  v.voice = -1;
  v.clip.reset();
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  AudioOutput* out = GetEngine().GetAudio().Output();
  // playing_ and main_ stay set when a clip runs out by itself, so IsPlaying's time test is what
  // keeps an ended voice from being changed. One-shots keep the volume they started with.
  if (out && IsPlaying() && main_.voice >= 0) out->SetVolume(main_.voice, *main_.clip, volume_);
}

void AudioSource::Play() {
  if (playing_) Release(main_);
  playing_ = false;
  if (!clip) return;
  Audio& audio = GetEngine().GetAudio();
  // The voice holds its own reference, so assigning another `clip` during playback changes neither
  // what is stopped later nor when it ends.
  main_.clip = clip;
  // A negative end marks a loop, which no time test ever finishes.
  main_.end = loop ? -1 : Now() + clip->Length();
  main_.voice = audio.Output() ? audio.Output()->Start(*clip, volume_, loop) : -1;
  playing_ = true;
  ++audio.started;
}

void AudioSource::Stop() {
  if (playing_) Release(main_);
  playing_ = false;
}

bool AudioSource::IsPlaying() const { return playing_ && (main_.end < 0 || Now() < main_.end); }

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) return;
  Audio& audio = GetEngine().GetAudio();
  Voice v;
  v.clip = oneShot;
  v.end = Now() + oneShot->Length();
  v.voice = audio.Output() ? audio.Output()->Start(*oneShot, std::clamp(volume_ * volumeScale, 0.0f, 1.0f), false) : -1;
  ++audio.started;
  const double now = Now();
  // Ended one-shots are dropped on each new start, so the list stays short even if nobody asks for
  // the count.
  std::erase_if(oneShots_, [now](const Voice& o) { return now >= o.end; });
  oneShots_.push_back(std::move(v));
}

std::size_t AudioSource::OneShotsPlaying() const {
  const double now = Now();
  std::erase_if(oneShots_, [now](const Voice& o) { return now >= o.end; });
  return oneShots_.size();
}

void AudioSource::OnDisable() {
  Stop();
  for (Voice& v : oneShots_) Release(v);
  oneShots_.clear();
}

void AudioSource::OnDestroy() { OnDisable(); }

}  // namespace Kelvarin::Engine
