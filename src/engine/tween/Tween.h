#pragma once
// A tween animates one value over time. The manager owns every tween and steps the free-standing ones
// once per frame; a tween added to a sequence is driven by that sequence instead. Callers hold raw
// pointers or Ref<Tween>: a killed tween stays readable (IsActive() false) until the manager's next
// update, after which its handles read as gone (it was freed, or went back to the pool).
//
// Time model: an optional delay, then `loops` passes of `Duration()` each (-1 loops forever). Start
// values are read when the tween first starts playing (after its delay, or when its sequence reaches
// it) and kept for restarts and later loops.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/Object.h"
#include "engine/tween/Ease.h"

namespace rf::engine {

class TweenManager;
class Sequence;

enum class ELoopType : std::uint8_t {
    Restart,  // every pass runs from the start values to the end values
    Yoyo,     // odd passes run backwards
};

class Tween : public Object {
  public:
    ~Tween() override = default;
    const char* KindName() const override { return "Tween"; }

    // Control. A killed tween ignores all of these. A tween inside a sequence ignores them too (with a
    // warning): its sequence alone decides where it is.
    void Play();
    void Pause();
    // Back to the start values with the delay to wait again, then playing.
    void Restart();
    // Straight to the end values, as if its time ran out (an endless tween ends its current pass).
    void Complete();
    // With complete true the tween first jumps to its end values and reports completion.
    void Kill(bool complete = false);

    bool IsPlaying() const { return active_ && playing_ && !complete_ && sequence_ == nullptr; }
    bool IsActive() const { return active_; }
    bool IsComplete() const { return complete_; }
    bool HasStarted() const { return started_; }

    // One pass, or with includeLoops every pass (infinity for an endless tween). Delay not included.
    float Duration(bool includeLoops = false) const;
    // Time into the current pass, or with includeLoops since the first pass began.
    float Elapsed(bool includeLoops = false) const;
    int CompletedLoops() const;
    float Delay() const { return static_cast<float>(delay_); }
    int Loops() const { return loops_; }
    ELoopType LoopType() const { return loopType_; }
    EEase GetEase() const { return ease_; }
    bool IsUnscaled() const { return unscaled_; }
    bool IsAutoKill() const { return autoKill_; }
    bool IsRecyclable() const { return recyclable_; }
    const void* Target() const { return targetKey_; }
    Sequence* ParentSequence() const { return sequence_; }

    // Called after the final value was set (once per completion; again only after a restart).
    Tween* OnComplete(std::function<void()> callback);
    // Called when the tween is killed, however that happens.
    Tween* OnKill(std::function<void()> callback);
    // Called after every step that set a value.
    Tween* OnUpdate(std::function<void()> callback);

    Tween* SetEase(EEase ease);
    // Timing settings must be made before the tween joins a sequence; the sequence lays out its
    // timeline from them, so afterwards they are refused.
    Tween* SetDelay(float seconds);
    // 0 counts as 1; a negative count loops forever (inside a sequence, once).
    Tween* SetLoops(int loops, ELoopType type = ELoopType::Restart);
    // On by default: the tween is killed as soon as it completes.
    Tween* SetAutoKill(bool autoKill);
    // Whether the manager may reuse this object once it is killed (default: the manager's setting).
    Tween* SetRecyclable(bool recyclable);
    // True steps the tween with unscaled time, so it keeps its pace while the game is slowed or paused.
    Tween* SetUpdate(bool unscaled);
    // Any key the caller chooses (usually the animated object) for the manager's per-target calls.
    Tween* SetTarget(const void* target);

  protected:
    Tween() = default;

    // Reads the start values. May throw; the tween is then killed like a failing setter.
    virtual void Startup() {}
    // Sets the value for the eased progress (0 start, 1 end; back curves leave that range) and the
    // linear progress of the pass (for shapes that must not be eased, like the arcs of a jump).
    virtual void ApplyAt(float eased, float linear) {
        (void)eased;
        (void)linear;
    }
    // Moves this tween's content from one position of its pass to another; tweens set their value at
    // `to`, sequences walk their elements in between.
    virtual void Render(double from, double to);
    // Puts the start values back (only called once started).
    virtual void RewindContent();
    // A later pass begins (sequences rewind or re-arm what they hold).
    virtual void OnPassStart() {}
    virtual void OnKilled() {}
    // Back to a fresh object for the pool: every kind drops its targets and settings.
    virtual void ResetState();

    TweenManager& Manager() const { return *manager_; }
    void SetTimelineDuration(double seconds) { duration_ = seconds; }
    double TimelineDuration() const { return duration_; }
    // The owner of the animated value; a tween whose owner is gone stops and is killed.
    void SetOwner(std::shared_ptr<LifeToken> owner) { owner_ = std::move(owner); }
    // Runs a user callback; a throw is logged and swallowed so the other tweens go on.
    static void Invoke(const std::function<void()>& callback);

  private:
    friend class TweenManager;
    friend class Sequence;

    // The manager's per-frame step of a free-standing tween.
    void Step(double dt);
    // Moves the tween to `full` seconds since its first pass began (delay excluded).
    void Advance(double full, bool forceDone = false);
    void RenderPass(int pass, double from, double to);
    // Positions a tween inside a sequence at `local` seconds from where its element starts.
    void GotoInSequence(double local);
    // Rewinds to the start of the first pass without playing.
    void RewindAll();
    double TotalDuration() const;
    // Delay plus every pass: the room it takes in a sequence.
    double SpanInSequence() const;
    double FullElapsed() const { return pass_ * duration_ + position_; }
    void KillInternal();
    // Runs a call that reaches the animated value; on a dead owner or a throw the tween is killed.
    template <typename F>
    bool Guarded(F&& call);
    bool RefuseNested(std::string_view what) const;
    void Attach(TweenManager& manager);
    void Retire();
    void Reuse();

    TweenManager* manager_ = nullptr;
    Sequence* sequence_ = nullptr;
    std::shared_ptr<LifeToken> owner_;
    const void* targetKey_ = nullptr;

    double duration_ = 0;
    double delay_ = 0;
    double delayElapsed_ = 0;
    int loops_ = 1;
    ELoopType loopType_ = ELoopType::Restart;
    EEase ease_ = Ease::DEFAULT;
    int pass_ = 0;
    double position_ = 0;

    bool active_ = true;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool autoKill_ = true;
    bool recyclable_ = false;
    bool unscaled_ = false;
    bool purge_ = false;

    std::function<void()> onComplete_;
    std::function<void()> onKill_;
    std::function<void()> onUpdate_;
};

}  // namespace rf::engine
