// The mixer output without a sound device: SDL's dummy driver takes the sound, and the
// sources still end their clips on the engine's clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/backend/MixerAudio.h"

namespace Kelvarin::Engine {
namespace {

TEST(MixerAudio, WithoutADeviceTheDummyDriverPlaysAndClipsStillEnd) {
  // As on a machine whose sound cannot be opened.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log log{Log::Silent{}};
  std::string why;
  std::unique_ptr<MixerAudio> mixer = MixerAudio::Open(log, &why);
  ASSERT_TRUE(mixer) << why;
  EXPECT_EQ(mixer->Driver(), "dummy");
  Engine e;
  e.GetAudio().SetOutput(mixer.get());
  AudioSource& s = e.CreateObject("unit").AddComponent<AudioSource>();
  std::vector<std::int16_t> samples(11025);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>((i % 50) * 400);
  s.clip = std::make_shared<AudioClip>("tone", 22050, 1, std::move(samples));
  s.loop = true;
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  // The looping clip sounds on the mixer until stopped.
  e.RunFrames(3);
  s.Stop();
  s.loop = false;
  s.Play();
  const double end = e.Time().time + 0.6;
  while (e.Time().time < end) e.Frame();
  EXPECT_FALSE(s.IsPlaying());
  s.PlayOneShot(s.clip, 0.5f);
  EXPECT_EQ(s.OneShotsPlaying(), 1u);
  e.GetAudio().SetOutput(nullptr);
}

// Whatever the machine's sound, opening it writes nothing to standard error but through
// the log: without a card, ALSA's own error lines used to precede the one warning.
TEST(MixerAudio, OpeningTheSoundWritesNoLibraryErrorsToStandardError) {
  // ALSA first, whatever driver an earlier open of this process fell back to.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "alsa", SDL_HINT_OVERRIDE);
  const std::string path = ::testing::TempDir() + "mixer-stderr.txt";
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* sink = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(sink);
  dup2(fileno(sink), 2);
  {
    Log log{Log::Silent{}};
    std::unique_ptr<MixerAudio> mixer = MixerAudio::Open(log, nullptr);
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(sink);
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, nullptr, SDL_HINT_OVERRIDE);
  std::ifstream in(path);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str().find("ALSA lib"), std::string::npos) << written.str();
}

}  // namespace
}  // namespace Kelvarin::Engine
