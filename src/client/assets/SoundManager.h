#pragma once
// The framework's sound manager, "SoundManager" among the managers: background music on the audio
// source of its own object, one-shot effects at a point, both gated by two stored preferences the
// scripts write. Clips come from the application's built-in resources and stay for the manager's life.
#include <map>
#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace rf::engine {
class AudioClip;
class AudioSource;
}  // namespace rf::engine

namespace rf {

class SoundManager : public engine::Behaviour {
  public:
    static constexpr const char* BACK_SOUND_KEY = "Runeframe_BackSound";
    static constexpr const char* SOUND_EFFECT_KEY = "Runeframe_SoundEffect";

    const char* KindName() const override { return "SoundManager"; }
    void Start() override;

    // The clip stored under path, else the built-in one (stored once found); null when missing.
    std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& path);
    // Allowed when the preference is exactly 1 (its default).
    static bool CanPlayBackSound();
    static bool CanPlaySoundEffect();
    // canPlay true: loops LoadAudioClip(name) unless a clip whose name is within name is on already;
    // false: stops the music, drops its clip and runs the memory clean-up.
    void PlayBacksound(const std::string& name, bool canPlay);
    // Once at a world position on a temporary source, when effects are allowed.
    void Play(std::shared_ptr<engine::AudioClip> clip, engine::Vector3 position);

    void Add(const std::string& key, std::shared_ptr<engine::AudioClip> clip);
    std::shared_ptr<engine::AudioClip> Get(const std::string& key) const;

    engine::AudioSource* audio() const { return audio_.Get(); }

  private:
    engine::Ref<engine::AudioSource> audio_;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> sounds_;
};

}  // namespace rf
