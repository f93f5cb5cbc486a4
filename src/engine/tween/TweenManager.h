#pragma once
// Owns every tween, steps the free-standing ones once per frame and recycles killed ones.
//
// The engine calls Update(dt, unscaledDt) once per frame (the client wires it to the frame loop).
// Tweens created during an update are first stepped in the next one. Tweens killed at any time
// (autokilled on completion included) are released when the next update begins, so a raw pointer stays
// readable until then and a callback never pulls a tween from under its caller; a Ref<Tween> reads as
// gone from that moment on.
//
// Recycling: a killed tween goes back to a pool (when recycling is on and the tween is recyclable) and
// the next creation of the same kind reuses it with a fresh life token, so handles to its previous
// life read as gone. Safe mode: a tween whose owner was destroyed, or whose getter or setter throws, is
// killed with a warning and the others go on; without safe mode a throwing setter's exception leaves
// Update after the tween was killed (a destroyed owner is never touched either way).
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/JumpTween.h"
#include "engine/tween/LookAtTween.h"
#include "engine/tween/RotateTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"
#include "engine/tween/ValueTween.h"

namespace rf::engine {

class TweenManager {
  public:
    static constexpr std::uint32_t DEFAULT_SEED = 5489u;

    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The running engine's, which the engine updates after the components every frame.
    static TweenManager& Instance();

    // Recycling off and safe mode on until this is called.
    void Init(bool recycle, bool safeMode);
    // Destroys every tween and the pool without callbacks and returns to the defaults (for tests).
    void Reset();
    bool Recycling() const { return recycle_; }
    bool SafeMode() const { return safeMode_; }

    void SetRandomSeed(std::uint32_t seed) { random_.seed(seed); }
    // Uniform in [0, 1), from the seedable source shakes draw on.
    float RandomFloat();

    void Update(float dt, float unscaledDt);

    // Creation. Every tween starts playing at once; Pause() it straight away to hold it. Durations
    // below zero (or not numbers) count as zero: such a tween finishes on its first step. A missing
    // getter or setter where one is needed throws std::invalid_argument.

    // The getter's value when the tween starts, to `end`.
    FloatTween* To(TweenAccessor<float> target, float end, float duration);
    // From `from` to `to`; the setter may be empty (a timer or a pause of a given length).
    FloatTween* Value(float from, float to, float duration, std::function<void(float)> set = {},
                      std::shared_ptr<LifeToken> owner = {});
    Vector3Tween* Move(TweenAccessor<Vector3> target, Vector3 end, float duration);
    Vector3Tween* Scale(TweenAccessor<Vector3> target, Vector3 end, float duration);
    Vector3Tween* Scale(TweenAccessor<Vector3> target, float uniformEnd, float duration);
    // Fewer than one jump counts as one.
    JumpTween* Jump(TweenAccessor<Vector3> target, Vector3 end, float power, int jumps, float duration,
                    bool snapping = false);
    RotateTween* Rotate(TweenAccessor<Quaternion> target, Vector3 endAngles, float duration,
                        ERotateMode mode = ERotateMode::Shortest);
    // Vibrato below one counts as one; randomness is clamped to [0, 180] degrees.
    ShakeTween* ShakePosition(TweenAccessor<Vector3> target, float duration, Vector3 strength,
                              int vibrato = 10, float randomness = 90, bool snapping = false,
                              bool fadeOut = true);
    // `position` reads the owner's position, which the look direction starts from.
    LookAtTween* LookAt(TweenAccessor<Quaternion> target, std::function<Vector3()> position, Vector3 point,
                        float duration);
    Sequence* NewSequence();

    // These act on free-standing tweens and sequences (a sequence takes its tweens with it) and return
    // how many they touched.
    int KillAll(bool complete = false);
    int Kill(const void* target, bool complete = false);
    int Pause(const void* target);
    int Play(const void* target);

    // Live tweens, nested ones included; killed ones stop counting at once.
    int ActiveCount() const;
    int PlayingCount() const;
    int PooledCount() const { return static_cast<int>(pool_.size()); }

  private:
    friend class Tween;

    template <typename T>
    T* Acquire();
    template <typename F>
    int ForEachRoot(const void* target, F&& action);
    void NoteKilled() { purgePending_ = true; }
    void Purge();
    static void MarkForPurge(Tween* tween);

    std::vector<std::unique_ptr<Tween>> tweens_;
    std::vector<std::unique_ptr<Tween>> pool_;
    std::mt19937 random_{DEFAULT_SEED};
    bool recycle_ = false;
    bool safeMode_ = true;
    bool updating_ = false;
    bool purgePending_ = false;
};

}  // namespace rf::engine
