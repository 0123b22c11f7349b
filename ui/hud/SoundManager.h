#pragma once
// The game scene's background music: the playlist's clips one after the other, for
// ever, at the music volume of the preferences (followed as it changes). An empty
// playlist plays nothing, and a clip that cannot be read leaves the list. Without a
// sound output (headless) the clips still take their time on the engine's clock,
// silently.
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Handle.h"

namespace Kelvarin::Engine {
class Assets;
}

namespace Kelvarin::UI {

// The names of "Music/Playlist.json" ({"musics": ["Music/Theme", ...]}), in playing
// order; empty when the file is missing or malformed.
std::vector<std::string> ReadPlaylist(const Engine::Assets& assets);

class SoundManager : public Engine::Component {
 public:
  std::vector<std::string> musics;
  Engine::Handle<Engine::AudioSource> audioSource;
  int musicIndex = -1;
  // Where the clips are read; must outlive the component.
  const Engine::Assets* assets = nullptr;
  // Clips started so far.
  int started = 0;

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace Kelvarin::UI
