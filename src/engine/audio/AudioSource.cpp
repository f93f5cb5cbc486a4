/*
 * Models playback without producing sound: Play, Pause and Stop set flags and a position, and
 * Update moves that position on until the clip ends, then wraps it or calls Finish. playing_ stays
 * set during a pause, so paused_ has meaning only beside it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace rf::engine {
namespace {

constexpr double END_SLACK = 1e-5;

}  // namespace

// destroyWhenDone_ also falls back to false, so a copy of a one-shot source does not destroy its
// object at the end.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_),
      mute_(other.mute_),
      playOnAwake_(other.playOnAwake_) {}

std::unique_ptr<Component> AudioSource::Clone() const {
    return std::unique_ptr<Component>(new AudioSource(*this));
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    // Setting the same clip again leaves it playing where it is.
    if (value == clip_) return;
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
    clip_ = std::move(value);
}

void AudioSource::SetVolume(float value) {
    // NaN is caught first because std::clamp would pass it through.
    volume_ = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
}

void AudioSource::SetTime(float seconds) {
    double length = ClipLength();
    time_ = std::isnan(seconds) ? 0.0 : std::clamp(static_cast<double>(seconds), 0.0, length);
}

void AudioSource::Play() {
    // A destroyed clip (its bundle unloaded with its objects) plays nothing, as a missing one does.
    if (!clip_ || !clip_->IsAlive()) return;
    // After a seek to the very end, playing starts over instead of finishing at once.
    if (time_ >= ClipLength()) time_ = 0.0;
    playing_ = true;
    paused_ = false;
    startFrame_ = Time::frameCount();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.0;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() {
    if (playing_ && paused_) {
        paused_ = false;
        startFrame_ = Time::frameCount();
    }
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() {
    // A switched-off source falls silent, as a real one does.
    Stop();
}

void AudioSource::Update() {
    if (!playing_ || paused_ || Time::frameCount() == startFrame_) return;
    if (!clip_ || !clip_->IsAlive()) {
        Finish();
        return;
    }
    double length = ClipLength();
    time_ += Time::unscaledDeltaTime();
    // Frame times are float sums: the end is reached when within a hair of it.
    if (time_ + END_SLACK < length) return;
    // fmod by a zero length would give NaN, so an empty looping clip finishes instead.
    if (loop_ && length > 0.0) {
        // With a length of 2, a time of 2.03 wraps to 0.03, while 1.999995 already counts as the
        // end and gives -0.000005, which max lifts to 0.
        time_ = std::max(0.0, std::fmod(time_ + END_SLACK, length) - END_SLACK);
        return;
    }
    Finish();
}

void AudioSource::Finish() {
    Stop();
    if (destroyWhenDone_ && gameObject()) GameObject::Destroy(gameObject());
}

AudioSource* AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
    if (!clip || !Engine::Current()) return nullptr;
    GameObject* object = GameObject::Create(ONE_SHOT_NAME);
    object->transform()->SetPosition(position);
    auto* source = object->AddComponent<AudioSource>();
    if (!source) return nullptr;
    source->destroyWhenDone_ = true;
    source->playOnAwake_ = false;
    // SetClip stops playback, so it has to come before Play.
    source->SetClip(std::move(clip));
    source->SetVolume(volume);
    source->Play();
    return source;
}

}  // namespace rf::engine
