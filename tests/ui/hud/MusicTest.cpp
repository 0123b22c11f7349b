// The game scene's music over a folder of short clips: the playlist plays in order and
// starts again, silently without a sound output; an empty playlist plays nothing and a
// missing clip leaves the list.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "model/services/Settings.h"
#include "tests/engine/Probe.h"
#include "tests/engine/TempDir.h"
#include "ui/hud/SoundManager.h"

namespace Kelvarin::UI {
namespace {

// A mono 16-bit clip of `seconds` of silence at 8 kHz.
void WriteWav(const std::filesystem::path& file, double seconds) {
  // data counts bytes, two for each sample: 0.1 s gives 800 samples and 1600 bytes.
  const std::uint32_t rate = 8000, samples = static_cast<std::uint32_t>(seconds * rate), data = samples * 2;
  std::ofstream out(file, std::ios::binary);
  // Copies the number as it lies in memory. WAV fields are little-endian, so the header comes out
  // right on a little-endian machine.
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The size of all that follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
  // data chunk's header, then the samples. For 1600 bytes of data it is 1636.
  u32(36 + data);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  // Bytes per second: 8000 samples of 2 bytes make 16000.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(data);
  const std::vector<char> silence(data, 0);
  out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

// Members are built in the order written, and the order matters: the engine's configuration uses
// capture, and assets needs the path of dir.
struct Music : ::testing::Test {
  Engine::Testing::LogCapture capture;
  Engine::Engine engine{Engine::Testing::QuietConfig(capture, 1.0 / 60)};
  Engine::Testing::TempDir dir;
  Engine::Assets assets{dir.path};

  Music() {
    std::filesystem::create_directories(dir / "Music");
    // At 1/60 s a frame, a clip of 0.1 s lasts about six frames, so a few dozen frames run through
    // the whole list.
    for (const char* name : {"A", "B", "C"}) WriteWav(dir / "Music" / (std::string(name) + ".wav"), 0.1);
  }
  // The folder and the list are set before the next engine frame, which is when the tests expect
  // playing to begin. Each call adds another object, and an earlier manager stays in the engine.
  SoundManager& Manager(std::vector<std::string> musics) {
    auto& m = engine.CreateObject("Music").AddComponent<SoundManager>();
    m.assets = &assets;
    m.musics = std::move(musics);
    return m;
  }
  // The clips in the order they started, over `frames` frames.
  std::vector<std::string> Played(SoundManager& m, int frames) {
    std::vector<std::string> out;
    int seen = 0;
    for (int i = 0; i < frames; ++i) {
      engine.Frame();
      // Looks at the counter once a frame, so two starts within one frame would be noted as one,
      // under the later clip's name. The clips last several frames, which keeps them apart.
      if (m.started != seen) {
        seen = m.started;
        out.push_back(m.audioSource->clip->Name());
      }
    }
    return out;
  }
};

TEST_F(Music, ThePlaylistPlaysInOrderAndStartsAgainSilently) {
  ASSERT_EQ(engine.GetAudio().Output(), nullptr) << "headless: no sound output";
  SoundManager& m = Manager({"Music/A", "Music/B", "Music/C"});
  // 36 frames are 0.6 s, room for five starts of 0.1 s clips even if each change costs a frame.
  const std::vector<std::string> played = Played(m, 36);
  // Must be fatal: begin() + 5 below would run past the end of a shorter list.
  ASSERT_GE(played.size(), 5u);
  const std::vector<std::string> order = {"Music/A", "Music/B", "Music/C", "Music/A", "Music/B"};
  EXPECT_EQ(std::vector(played.begin(), played.begin() + 5), order);
  // The list starts again through the manager, not through the source repeating one clip.
  EXPECT_FALSE(m.audioSource->loop);
}

TEST_F(Music, FollowsTheMusicVolume) {
  SoundManager& m = Manager({"Music/A"});
  Game::Settings::musicVolume = 0.25f;
  engine.Frame();
  EXPECT_EQ(m.audioSource->Volume(), 0.25f);
  Game::Settings::musicVolume = 0.0f;
  engine.Frame();
  EXPECT_EQ(m.audioSource->Volume(), 0.0f);
  // The setting is static and outlives this test, so it is put back to full volume for the tests
  // that follow.
  Game::Settings::musicVolume = 1.0f;
}

TEST_F(Music, AnEmptyPlaylistPlaysNothingAndAMissingClipLeavesTheList) {
  SoundManager& empty = Manager({});
  EXPECT_TRUE(Played(empty, 5).empty());
  EXPECT_EQ(empty.musicIndex, -1);

  SoundManager& m = Manager({"Music/Nothing", "Music/B"});
  const std::vector<std::string> played = Played(m, 20);
  // Without this the loop below would pass on an empty list.
  ASSERT_FALSE(played.empty());
  for (const std::string& p : played) EXPECT_EQ(p, "Music/B");
  EXPECT_EQ(m.musics, std::vector<std::string>{"Music/B"});
}

TEST_F(Music, ThePlaylistFileNamesTheClips) {
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // it is read. The number 3 is not a name and is skipped, while the order of the others is kept.
  std::ofstream(dir / "Music" / "Playlist.json") << R"({"musics": ["Music/B", 3, "Music/A"]})";
  EXPECT_EQ(ReadPlaylist(assets), (std::vector<std::string>{"Music/B", "Music/A"}));
  std::ofstream(dir / "Music" / "Playlist.json") << R"({"musics": [)";
  EXPECT_TRUE(ReadPlaylist(assets).empty()) << "a malformed file is no playlist";
  EXPECT_TRUE(ReadPlaylist(Engine::Assets(dir / "nowhere")).empty());
}

// The game ships a few minutes of music: every track of its playlist is a clip of at
// least half a minute.
TEST(ShippedMusic, ThePlaylistNamesClipsThatAreShipped) {
  const Engine::Assets shipped(std::filesystem::path(VDN_SOURCE_DIR) / "data");
  const std::vector<std::string> tracks = ReadPlaylist(shipped);
  ASSERT_GE(tracks.size(), 3u);
  double seconds = 0;
  for (const std::string& t : tracks) {
    const std::shared_ptr<Engine::AudioClip> clip = Engine::LoadAudioClip(shipped, t);
    ASSERT_TRUE(clip) << t;
    EXPECT_GE(clip->Length(), 30) << t;
    seconds += clip->Length();
  }
  // Stricter than the checks above taken together: three tracks of 30 s make only 90.
  EXPECT_GE(seconds, 120);
}

}  // namespace
}  // namespace Kelvarin::UI
