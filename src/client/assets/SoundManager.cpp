/*
 * Plays looping background music through one audio source and one-shot effects at a world point.
 * Start caches the source found on the manager's own object, so it has to run before PlayBacksound
 * can sound. Clips pass through a map keyed by path: LoadAudioClip looks there first and turns to
 * the built-in resources on a miss.
 */
#include "client/assets/SoundManager.h"

#include "client/bridge/Util.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BuiltinAudio.h"

namespace rf {

void SoundManager::Start() {
    audio_ = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
}

std::shared_ptr<engine::AudioClip> SoundManager::LoadAudioClip(const std::string& path) {
    if (auto clip = Get(path)) return clip;
    auto clip = engine::BuiltinAudio::Get().Load(path);
    // A miss is not stored, so the next call for that path searches the resources again.
    if (clip) Add(path, clip);
    return clip;
}

bool SoundManager::CanPlayBackSound() {
    return engine::Preferences::GetInt(BACK_SOUND_KEY, 1) == 1;
}

bool SoundManager::CanPlaySoundEffect() {
    return engine::Preferences::GetInt(SOUND_EFFECT_KEY, 1) == 1;
}

void SoundManager::PlayBacksound(const std::string& name, bool canPlay) {
    engine::AudioSource* source = audio_.Get();
    if (!source) return;  // no source on the manager's object: silence
    const auto& current = source->clip();
    if (canPlay) {
        // Matches by substring, since name may be a longer path: with a clip named "town" on,
        // asking for "Sounds/town" returns here and the music does not restart.
        if (current && name.find(current->name()) != std::string::npos) return;  // that music is on
        source->SetLoop(true);
        source->SetClip(LoadAudioClip(name));
        source->Play();
        return;
    }
    source->Stop();
    source->SetClip(nullptr);
    Util::ClearMemory();
}

void SoundManager::Play(std::shared_ptr<engine::AudioClip> clip, engine::Vector3 position) {
    if (CanPlaySoundEffect()) engine::AudioSource::PlayClipAtPoint(std::move(clip), position);
}

void SoundManager::Add(const std::string& key, std::shared_ptr<engine::AudioClip> clip) {
    sounds_[key] = std::move(clip);
}

std::shared_ptr<engine::AudioClip> SoundManager::Get(const std::string& key) const {
    auto it = sounds_.find(key);
    return it == sounds_.end() ? nullptr : it->second;
}

}  // namespace rf
