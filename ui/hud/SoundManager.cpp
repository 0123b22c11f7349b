/*
 * Plays a list of music clips in turn through one audio source on its own object. Starting finds
 * or adds that source; each update then follows the volume setting and, once the source has
 * stopped, loads and starts the next clip. ReadPlaylist works apart from the component, which
 * plays whatever its musics and assets fields hold.
 */
#include "ui/hud/SoundManager.h"

#include <utility>

#include "codec/Json.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "model/services/Settings.h"

namespace Kelvarin::UI {

std::vector<std::string> ReadPlaylist(const Engine::Assets& assets) {
  std::vector<std::string> out;
  const std::optional<std::string> text = assets.LoadText("Music/Playlist.json");
  if (!text) return out;
  try {
    const Codec::JsonValue json = Codec::ParseJson(*text);
    const Codec::JsonValue* list = json.Find("musics");
    if (!list || !list->IsArray()) return out;
    for (std::size_t i = 0; i < list->Size(); ++i)
      if (list->At(i).IsString()) out.push_back(list->At(i).AsString());
  } catch (const Codec::CodecError&) {
    // Malformed text gives an empty list, not a partial one.
    out.clear();
  }
  return out;
}

void SoundManager::OnStart() {
  if (!audioSource) {
    Engine::AudioSource* own = GetObject().GetComponent<Engine::AudioSource>();
    audioSource = own ? own : &GetObject().AddComponent<Engine::AudioSource>();
  }
  if (Engine::AudioSource* source = audioSource.Get()) {
    source->SetVolume(Game::Settings::musicVolume);
    // OnUpdate moves on only when IsPlaying turns false, which a looping clip would never reach.
    source->loop = false;
  }
}

void SoundManager::OnUpdate() {
  Engine::AudioSource* source = audioSource.Get();
  if (!source) return;
  if (source->Volume() != Game::Settings::musicVolume) source->SetVolume(Game::Settings::musicVolume);
  if (musics.empty() || !assets || source->IsPlaying()) return;
  // One clip is tried a frame; a name without a readable clip is dropped for good.
  musicIndex = musicIndex + 1 >= static_cast<int>(musics.size()) ? 0 : musicIndex + 1;
  std::shared_ptr<Engine::AudioClip> clip = Engine::LoadAudioClip(*assets, musics[static_cast<std::size_t>(musicIndex)]);
  if (!clip) {
    GetEngine().GetLog().Warning("no music clip " + musics[static_cast<std::size_t>(musicIndex)]);
    musics.erase(musics.begin() + musicIndex);
    // Steps back so that the next update's increment lands on the name that moved into the gap:
    // dropping index 2 leaves 1, and 2 is tried next. Dropping index 0 gives -1, the starting
    // value.
    --musicIndex;
    return;
  }
  // The previous clip goes with this assignment: one clip is held at a time.
  source->clip = std::move(clip);
  source->Play();
  ++started;
  GetEngine().FreeUnusedAssets();
}

}  // namespace Kelvarin::UI
