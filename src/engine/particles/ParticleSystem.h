#pragma once
// A particle effect's timeline, without drawing a particle: it emits for its duration after its start
// delay (for ever when it loops, until stopped), and its particles live on for their lifetime after
// emission ends. Playing, stopping and pausing reach the systems of the active children too, as a
// whole effect is one tree of systems. Time is the game's (scaled) frame time.
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/Component.h"

namespace rf::engine {

enum class EParticleSystemStopBehavior : std::uint8_t { StopEmittingAndClear = 0, StopEmitting = 1 };

class ParticleSystem : public Component {
  public:
    ParticleSystem() = default;
    const char* KindName() const override { return "ParticleSystem"; }

    // Seconds of one emission cycle (at least 0.05, as an editor would allow).
    float duration() const { return duration_; }
    void SetDuration(float seconds);
    bool loop() const { return loop_; }
    void SetLoop(bool value) { loop_ = value; }
    // Seconds between Play and the first emission (never negative).
    float startDelay() const { return startDelay_; }
    void SetStartDelay(float seconds);
    // The start delay's constant: delays here are single values, so it is the delay itself.
    float startDelayMultiplier() const { return startDelay_; }
    void SetStartDelayMultiplier(float seconds) { SetStartDelay(seconds); }
    // Seconds a particle lives after it is emitted (never negative).
    float startLifetime() const { return startLifetime_; }
    void SetStartLifetime(float seconds);
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool value) { playOnAwake_ = value; }

    // Seconds into the current cycle, not counting the delay.
    float time() const;
    bool isPlaying() const { return state_ == EState::Playing && running_; }
    bool isPaused() const { return state_ == EState::Paused; }
    // Not playing and no particle left.
    bool isStopped() const { return !running_; }
    bool isEmitting() const;

    // A stopped system starts again from its beginning; a paused one goes on where it was.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              EParticleSystemStopBehavior behavior = EParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes the particles: a system that has stopped emitting is then no longer alive.
    void Clear(bool withChildren = true);
    // Emitting, waiting out its delay, or with particles left (in its children too, when asked).
    bool IsAlive(bool withChildren = true) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    std::unique_ptr<Component> Clone() const override;

  protected:
    ParticleSystem(const ParticleSystem& other);

  private:
    enum class EState : std::uint8_t { Stopped, Playing, Paused };

    // The elapsed time at which emission ends; none while a looping system plays.
    std::optional<double> EmissionEnd() const;
    bool AliveSelf() const;
    void PlaySelf();
    void StopSelf(EParticleSystemStopBehavior behavior);
    void Reset();
    template <typename F>
    void ForTree(bool withChildren, F&& fn);

    float duration_ = 5.f;
    bool loop_ = true;
    float startDelay_ = 0.f;
    float startLifetime_ = 5.f;
    bool playOnAwake_ = true;

    EState state_ = EState::Stopped;
    bool running_ = false;             // played and not yet dead
    double elapsed_ = 0.0;             // since Play, the delay included
    std::optional<double> stoppedAt_;  // elapsed time of a Stop that let the particles live on
    std::uint64_t startFrame_ = 0;     // the frame of Play, which does not count
};

}  // namespace rf::engine
