/*
 * Creates tweens, steps them each frame and releases killed ones later. A creation call takes a
 * tween from Acquire(), which has already put it in the update list, and fills in its fields.
 * Update() first purges what was killed earlier, then steps the live tweens that no sequence
 * holds; bulk calls such as Kill() and Pause() pick theirs by the same rule in ForEachRoot().
 * While the updating flag is set, neither Purge() nor Reset() removes anything from the list, so
 * callbacks can kill or create tweens in the middle of a step.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace rf::engine {
namespace {

// NaN, infinities and negative lengths become 0: -2 gives 0, while 0.5 stays 0.5.
float Seconds(float value) {
    return std::isfinite(value) && value > 0 ? value : 0.0f;
}

// Called before Acquire(), so a throw leaves no half-configured tween in the update list.
template <typename T>
void Require(const TweenAccessor<T>& target, bool needsGetter) {
    if (!target.set || (needsGetter && !target.get)) {
        throw std::invalid_argument("a tween needs a getter and a setter for the value it animates");
    }
}

}  // namespace

TweenManager::~TweenManager() {
    // Tweens may hold callbacks that refer to each other; drop them all before anything is freed.
    tweens_.clear();
    pool_.clear();
}

TweenManager& TweenManager::Instance() {
    return Engine::RunServices().Get<TweenManager>();
}

void TweenManager::Init(bool recycle, bool safeMode) {
    recycle_ = recycle;
    safeMode_ = safeMode;
}

void TweenManager::Reset() {
    if (updating_) {
        // Freeing tweens under a running update would pull them from under its callers.
        Log::Warning("Tween manager reset during its update: killing every tween instead");
        KillAll();
        return;
    }
    tweens_.clear();
    pool_.clear();
    recycle_ = false;
    safeMode_ = true;
    purgePending_ = false;
    random_.seed(DEFAULT_SEED);
}

// The largest draw, 4294967295, shifts down to 16777215 and gives 16777215/16777216, so the result
// stays below 1.
float TweenManager::RandomFloat() {
    // 24 random bits: exact in a float and the same on every standard library.
    return static_cast<float>(random_() >> 8) * (1.0f / 16777216.0f);
}

void TweenManager::Update(float dt, float unscaledDt) {
    // A nested run would step tweens twice in a frame, and its Scope would clear updating_ on the
    // way out, letting a purge free tweens the outer loop still uses.
    if (updating_) {
        Log::Warning("Tween manager update called from inside its own update: ignored");
        return;
    }
    // Released only here, so whatever was killed (during the last update or since) stays readable
    // by raw pointer until the next update begins.
    Purge();
    // Even when a setter's exception leaves early (safe mode off), the manager is left consistent.
    struct Scope {
        // Built after Purge(), which returns at once when updating_ is set.
        TweenManager& manager;
        explicit Scope(TweenManager& m) : manager(m) { manager.updating_ = true; }
        ~Scope() { manager.updating_ = false; }
    } scope(*this);
    // By index: callbacks may create tweens, which lands them at the end (stepped from the next frame).
    std::size_t count = tweens_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The raw pointer survives a callback that grows tweens_, because reallocation moves the
        // unique_ptrs and not the tweens.
        Tween* tween = tweens_[i].get();
        // A nested tween is stepped through its sequence; stepping it here too would advance it
        // twice.
        if (tween->sequence_ != nullptr || !tween->active_) continue;
        tween->Step(tween->unscaled_ ? unscaledDt : dt);
    }
}

// Looks for a pooled tween of the exact type first and falls back to a new one. Either way the
// manager owns it at the back of tweens_, and the returned pointer is only borrowed.
template <typename T>
T* TweenManager::Acquire() {
    for (auto it = pool_.begin(); it != pool_.end(); ++it) {
        // The exact type match is what makes the static_cast below valid.
        if (typeid(**it) != typeid(T)) continue;
        std::unique_ptr<Tween> reused = std::move(*it);
        pool_.erase(it);
        reused->Reuse();
        reused->Attach(*this);
        tweens_.push_back(std::move(reused));
        return static_cast<T*>(tweens_.back().get());
    }
    // ValueTween's constructor is private with this class as a friend, so std::make_unique could
    // not call it.
    std::unique_ptr<T> fresh(new T());
    T* tween = fresh.get();
    tween->Attach(*this);
    tweens_.push_back(std::move(fresh));
    return tween;
}

// Sets no start, so ValueTween::Startup() reads the getter when the tween starts.
FloatTween* TweenManager::To(TweenAccessor<float> target, float end, float duration) {
    Require(target, true);
    auto* t = Acquire<FloatTween>();
    // Must come before the move below, which empties target.owner.
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    t->to_ = end;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

// No Require() here, as an empty setter is allowed. Setting hasFrom_ keeps Startup() from looking
// for a start, and current_ already holds `from` before the first step.
FloatTween* TweenManager::Value(float from, float to, float duration, std::function<void(float)> set,
                                std::shared_ptr<LifeToken> owner) {
    auto* t = Acquire<FloatTween>();
    t->SetOwner(owner);
    t->target_ = {nullptr, std::move(set), std::move(owner)};
    t->from_ = t->current_ = from;
    t->hasFrom_ = true;
    t->to_ = to;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

Vector3Tween* TweenManager::Move(TweenAccessor<Vector3> target, Vector3 end, float duration) {
    Require(target, true);
    auto* t = Acquire<Vector3Tween>();
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    t->to_ = end;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

// A scale is just another Vector3 to the tween, so both overloads share Move().
Vector3Tween* TweenManager::Scale(TweenAccessor<Vector3> target, Vector3 end, float duration) {
    return Move(std::move(target), end, duration);
}

Vector3Tween* TweenManager::Scale(TweenAccessor<Vector3> target, float uniformEnd, float duration) {
    return Move(std::move(target), {uniformEnd, uniformEnd, uniformEnd}, duration);
}

JumpTween* TweenManager::Jump(TweenAccessor<Vector3> target, Vector3 end, float power, int jumps,
                              float duration, bool snapping) {
    Require(target, true);
    auto* t = Acquire<JumpTween>();
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    t->end_ = end;
    t->power_ = std::isfinite(power) ? power : 0.0f;
    t->jumps_ = std::max(1, jumps);
    t->snapping_ = snapping;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

RotateTween* TweenManager::Rotate(TweenAccessor<Quaternion> target, Vector3 endAngles, float duration,
                                  ERotateMode mode) {
    Require(target, true);
    auto* t = Acquire<RotateTween>();
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    t->endAngles_ = endAngles;
    t->mode_ = mode;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

ShakeTween* TweenManager::ShakePosition(TweenAccessor<Vector3> target, float duration, Vector3 strength,
                                        int vibrato, float randomness, bool snapping, bool fadeOut) {
    Require(target, true);
    auto* t = Acquire<ShakeTween>();
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    t->strength_ = {finite(strength.x), finite(strength.y), finite(strength.z)};
    t->vibrato_ = std::max(1, vibrato);
    // The finite check comes first because std::clamp would let NaN through. 270 becomes 180, and
    // both -5 and NaN become 0.
    t->randomness_ = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 0.0f;
    t->snapping_ = snapping;
    t->fadeOut_ = fadeOut;
    t->SetEase(EEase::Linear);
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

LookAtTween* TweenManager::LookAt(TweenAccessor<Quaternion> target, std::function<Vector3()> position,
                                  Vector3 point, float duration) {
    Require(target, true);
    if (!position) throw std::invalid_argument("a look-at tween needs the position of what turns");
    auto* t = Acquire<LookAtTween>();
    t->SetOwner(target.owner);
    t->target_ = std::move(target);
    t->position_ = std::move(position);
    t->point_ = point;
    t->SetTimelineDuration(Seconds(duration));
    return t;
}

Sequence* TweenManager::NewSequence() {
    return Acquire<Sequence>();
}

// Applies action to live tweens outside any sequence, narrowed to those whose key equals target
// when it is not null. Tweens added by an action lie past count and are left out.
template <typename F>
int TweenManager::ForEachRoot(const void* target, F&& action) {
    int touched = 0;
    std::size_t count = tweens_.size();
    // The size is read again on each pass in case an action shrinks the list.
    for (std::size_t i = 0; i < count && i < tweens_.size(); ++i) {
        Tween* tween = tweens_[i].get();
        if (!tween->active_ || tween->sequence_ != nullptr) continue;
        if (target != nullptr && tween->targetKey_ != target) continue;
        action(tween);
        ++touched;
    }
    return touched;
}

int TweenManager::KillAll(bool complete) {
    return ForEachRoot(nullptr, [&](Tween* t) { t->Kill(complete); });
}

int TweenManager::Kill(const void* target, bool complete) {
    // ForEachRoot() takes null to mean every tween, so a null target has to stop here.
    if (target == nullptr) return 0;
    return ForEachRoot(target, [&](Tween* t) { t->Kill(complete); });
}

int TweenManager::Pause(const void* target) {
    if (target == nullptr) return 0;
    return ForEachRoot(target, [](Tween* t) { t->Pause(); });
}

int TweenManager::Play(const void* target) {
    if (target == nullptr) return 0;
    return ForEachRoot(target, [](Tween* t) { t->Play(); });
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->active_; }));
}

int TweenManager::PlayingCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->IsPlaying(); }));
}

// Marks a sequence together with the tweens it points to, at any depth, so the whole tree leaves
// in one purge. Purge() skips nested tweens in its own scan, so they are reached only through
// here.
void TweenManager::MarkForPurge(Tween* tween) {
    tween->purge_ = true;
    if (auto* sequence = dynamic_cast<Sequence*>(tween)) {
        for (auto& e : sequence->elements_) {
            if (e.tween != nullptr) MarkForPurge(e.tween);
        }
    }
}

void TweenManager::Purge() {
    if (!purgePending_ || updating_) return;
    purgePending_ = false;
    // A killed tween inside a live sequence stays: the sequence still points at it.
    for (auto& t : tweens_) {
        if (!t->active_ && t->sequence_ == nullptr) MarkForPurge(t.get());
    }
    // Stable, so the survivors keep their creation order, which is the order Update() steps them
    // in.
    auto firstDead =
        std::stable_partition(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->purge_; });
    for (auto it = firstDead; it != tweens_.end(); ++it) {
        if (recycle_ && (*it)->recyclable_) {
            (*it)->Retire();
            pool_.push_back(std::move(*it));
        }
        // Otherwise the unique_ptr frees it below; its destructor marks every handle gone.
    }
    tweens_.erase(firstDead, tweens_.end());
}

}  // namespace rf::engine
