#pragma once
// Plays an audio clip, as far as a host without a sound device can: the source keeps the state of
// playing (playing, paused, where in the clip it is, looping, volume) and advances it by the frame's
// unscaled time, since sound does not slow down with the game. A source that reaches the end of its
// clip without looping stops and rewinds.
#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/assets/AudioClip.h"

namespace rf::engine {

class GameObject;

class AudioSource : public Behaviour {
  public:
    static constexpr const char* ONE_SHOT_NAME = "One shot audio";

    AudioSource() = default;
    const char* KindName() const override { return "AudioSource"; }

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // A new clip stops the old one and rewinds.
    void SetClip(std::shared_ptr<AudioClip> value);
    float volume() const { return volume_; }
    void SetVolume(float value);  // clamped to 0..1
    bool loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }
    bool mute() const { return mute_; }
    void SetMute(bool value) { mute_ = value; }
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

    // Seconds into the clip; setting it seeks (clamped to the clip's length, 0 without a clip).
    float time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return playing_ && paused_; }

    // From the current position (0 after a stop or the clip's end); nothing without a clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();

    // Plays clip once at a world position on a temporary object ("One shot audio") that destroys
    // itself when the clip ends. Null without a clip or a running engine.
    static AudioSource* PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position,
                                        float volume = 1.f);
    // Whether this source destroys its object when its clip ends (the one-shot sources).
    bool destroysWhenDone() const { return destroyWhenDone_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    std::unique_ptr<Component> Clone() const override;

  protected:
    // Settings are copied; playing state is not.
    AudioSource(const AudioSource& other);

  private:
    double ClipLength() const { return clip_ ? clip_->length() : 0.0; }
    void Finish();

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    bool playing_ = false;
    bool paused_ = false;
    bool destroyWhenDone_ = false;
    double time_ = 0.0;
    // Time is not counted in the frame the source started, which has already partly passed.
    std::uint64_t startFrame_ = 0;
};

}  // namespace rf::engine
