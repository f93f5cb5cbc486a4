/*
 * Runs the clock of a particle effect and derives its state from it. Play starts the clock, Update
 * advances it, and EmissionEnd and AliveSelf work out from the elapsed time whether the system
 * still emits or only has particles left. Once nothing is left, Reset puts it back to the stopped
 * state. The public controls apply the private per-system steps across the tree through ForTree.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace rf::engine {
namespace {

// Being above zero, it also keeps the divisor of fmod in time() from being zero.
constexpr float MIN_DURATION = 0.05f;

// NaN needs its own test, because std::max with NaN as its first argument returns NaN.
float NonNegative(float seconds) {
    return std::isnan(seconds) ? 0.f : std::max(seconds, 0.f);
}

}  // namespace

// Only the settings are copied. The playback members take their defaults, so a clone of a playing
// system starts out stopped at time zero.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other),
      duration_(other.duration_),
      loop_(other.loop_),
      startDelay_(other.startDelay_),
      startLifetime_(other.startLifetime_),
      playOnAwake_(other.playOnAwake_) {}

std::unique_ptr<Component> ParticleSystem::Clone() const {
    return std::unique_ptr<Component>(new ParticleSystem(*this));
}

void ParticleSystem::SetDuration(float seconds) {
    duration_ = std::isnan(seconds) ? MIN_DURATION : std::max(seconds, MIN_DURATION);
}
void ParticleSystem::SetStartDelay(float seconds) {
    startDelay_ = NonNegative(seconds);
}
void ParticleSystem::SetStartLifetime(float seconds) {
    startLifetime_ = NonNegative(seconds);
}

std::optional<double> ParticleSystem::EmissionEnd() const {
    // An explicit stop comes first, as it also ends a looping system. Without one, a delay of 1
    // and a duration of 5 end emission at 6.
    if (stoppedAt_) return stoppedAt_;
    if (loop_) return std::nullopt;
    return static_cast<double>(startDelay_) + duration_;
}

bool ParticleSystem::AliveSelf() const {
    if (!running_) return false;
    auto end = EmissionEnd();
    if (!end || elapsed_ < *end) return true;
    // Particles exist only if emission began before it ended.
    bool emitted = *end > startDelay_;
    // With emission ending at 6 and a lifetime of 5, the system lives until 11. If it is stopped
    // during its delay, nothing was emitted and it is dead at once.
    return emitted && elapsed_ < *end + startLifetime_;
}

bool ParticleSystem::isEmitting() const {
    if (!running_ || state_ == EState::Stopped || elapsed_ < startDelay_) return false;
    auto end = EmissionEnd();
    return !end || elapsed_ < *end;
}

float ParticleSystem::time() const {
    if (!running_) return 0.f;
    double at = elapsed_;
    if (auto end = EmissionEnd()) at = std::min(at, *end);
    double t = std::max(0.0, at - startDelay_);
    // Wraps into the current cycle: with a delay of 1 and a duration of 5, an elapsed 13 gives 12
    // past the delay, so 2.
    if (loop_ && !stoppedAt_) return static_cast<float>(std::fmod(t, static_cast<double>(duration_)));
    return static_cast<float>(std::min(t, static_cast<double>(duration_)));
}

template <typename F>
void ParticleSystem::ForTree(bool withChildren, F&& fn) {
    if (!withChildren || !gameObject()) {
        fn(*this);
        return;
    }
    // This system first, then its children's in hierarchy order (inactive objects are left alone).
    fn(*this);
    for (ParticleSystem* system : gameObject()->GetComponentsInChildren<ParticleSystem>())
        if (system != this) fn(*system);
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) { s.PlaySelf(); });
}
void ParticleSystem::Stop(bool withChildren, EParticleSystemStopBehavior behavior) {
    ForTree(withChildren, [behavior](ParticleSystem& s) { s.StopSelf(behavior); });
}
void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (s.running_) s.state_ = EState::Paused;
    });
}
void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& s) {
        if (s.state_ == EState::Stopped) s.Reset();
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (AliveSelf()) return true;
    if (!withChildren || !gameObject()) return false;
    for (ParticleSystem* system : gameObject()->GetComponentsInChildren<ParticleSystem>())
        if (system != this && system->AliveSelf()) return true;
    return false;
}

void ParticleSystem::PlaySelf() {
    if (state_ == EState::Paused) {
        state_ = EState::Playing;
        // Renewed on resuming too, so Update does not add the frame in which the pause ended.
        startFrame_ = Time::frameCount();
        return;
    }
    if (state_ == EState::Playing && running_) return;
    // Reached from a full stop and also while old particles are still living out their time; both
    // begin again from zero.
    Reset();
    running_ = true;
    state_ = EState::Playing;
    startFrame_ = Time::frameCount();
}

void ParticleSystem::StopSelf(EParticleSystemStopBehavior behavior) {
    if (behavior == EParticleSystemStopBehavior::StopEmittingAndClear || !running_) {
        Reset();
        return;
    }
    auto end = EmissionEnd();
    // If emission has already ended, its end must not move. With an end at 5 and a lifetime of 5,
    // a Stop at 7 still lets the system die at 10, not 12.
    if (!end || elapsed_ < *end) stoppedAt_ = elapsed_;
    state_ = EState::Stopped;
    if (!AliveSelf()) Reset();
}

void ParticleSystem::Reset() {
    state_ = EState::Stopped;
    running_ = false;
    elapsed_ = 0.0;
    stoppedAt_.reset();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake_ && !running_) PlaySelf();
}

// Forgets the position as well, so enabling again starts from the beginning when playOnAwake is
// set.
void ParticleSystem::OnDisable() {
    Reset();
}

void ParticleSystem::Update() {
    if (!running_ || state_ == EState::Paused || Time::frameCount() == startFrame_) return;
    elapsed_ += Time::deltaTime();
    // Checked after the clock moves, so the system resets in the same frame its last particle
    // expires.
    if (!AliveSelf()) Reset();
}

}  // namespace rf::engine
