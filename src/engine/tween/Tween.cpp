/*
 * Keeps a tween's clock and turns time into values. Step, GotoInSequence and the completing calls
 * lead to Advance, which reads the start values on first use, works out the pass and position,
 * renders the way there and then reports updates and completion. Setters and callbacks can kill
 * the tween in the middle of this, so active_ is tested again after them before more state is
 * touched. Killing marks the object dead but does not free it.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "engine/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"

namespace rf::engine {
namespace {

// Frame times summed in floating point land a hair short of a round duration; a tween that close to
// its end is finished rather than left one frame short.
constexpr double END_EPSILON = 1e-6;

double Sanitize(float seconds) {
    return std::isfinite(seconds) && seconds > 0 ? static_cast<double>(seconds) : 0.0;
}

}  // namespace

void Tween::Play() {
    if (!active_ || RefuseNested("played")) return;
    // A completed tween stays stopped; Restart is the way to run it again.
    if (!complete_) playing_ = true;
}

void Tween::Pause() {
    if (!active_ || RefuseNested("paused")) return;
    playing_ = false;
}

void Tween::Restart() {
    if (!active_ || RefuseNested("restarted")) return;
    RewindAll();
    // Rewinding reaches the animated value and may kill the tween, which must then not be set
    // playing again.
    if (!active_) return;
    delayElapsed_ = 0;
    playing_ = true;
}

void Tween::Complete() {
    if (!active_ || RefuseNested("completed") || complete_) return;
    // The rest of the delay counts as waited, so the clock agrees with a tween that has run.
    delayElapsed_ = delay_;
    Advance(TotalDuration(), true);
}

void Tween::Kill(bool complete) {
    if (!active_ || RefuseNested("killed")) return;
    if (complete && !complete_) {
        delayElapsed_ = delay_;
        Advance(TotalDuration(), true);
    }
    // If completing already killed the tween through auto-kill, this returns at once and onKill_
    // does not run twice.
    KillInternal();
}

float Tween::Duration(bool includeLoops) const {
    return static_cast<float>(includeLoops ? TotalDuration() : duration_);
}

float Tween::Elapsed(bool includeLoops) const {
    return static_cast<float>(includeLoops ? FullElapsed() : position_);
}

int Tween::CompletedLoops() const {
    // pass_ counts from 0 and stays on the last pass at completion, so three finished loops leave
    // it at 2 and give 3.
    return complete_ ? pass_ + 1 : pass_;
}

Tween* Tween::OnComplete(std::function<void()> callback) {
    // One callback is held; setting another replaces it.
    onComplete_ = std::move(callback);
    return this;
}

Tween* Tween::OnKill(std::function<void()> callback) {
    onKill_ = std::move(callback);
    return this;
}

Tween* Tween::OnUpdate(std::function<void()> callback) {
    onUpdate_ = std::move(callback);
    return this;
}

Tween* Tween::SetEase(EEase ease) {
    ease_ = ease;
    return this;
}

Tween* Tween::SetDelay(float seconds) {
    // A refused setting still returns the tween, so a call chain goes on unchanged.
    if (!RefuseNested("given a delay")) delay_ = Sanitize(seconds);
    return this;
}

Tween* Tween::SetLoops(int loops, ELoopType type) {
    if (RefuseNested("given loops")) return this;
    loops_ = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    loopType_ = type;
    return this;
}

Tween* Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return this;
}

Tween* Tween::SetRecyclable(bool recyclable) {
    recyclable_ = recyclable;
    return this;
}

Tween* Tween::SetUpdate(bool unscaled) {
    unscaled_ = unscaled;
    return this;
}

Tween* Tween::SetTarget(const void* target) {
    targetKey_ = target;
    return this;
}

void Tween::Render(double from, double to) {
    (void)from;
    // A tween without length is at its end straight away, which also avoids dividing by zero.
    double linear = duration_ > 0 ? to / duration_ : 1.0;
    auto l = static_cast<float>(linear);
    float eased = Ease::Evaluate(ease_, l);
    Guarded([&] { ApplyAt(eased, l); });
}

void Tween::RewindContent() {
    Guarded([&] { ApplyAt(0.0f, 0.0f); });
}

void Tween::ResetState() {
    sequence_ = nullptr;
    owner_.reset();
    targetKey_ = nullptr;
    duration_ = delay_ = delayElapsed_ = position_ = 0;
    loops_ = 1;
    loopType_ = ELoopType::Restart;
    ease_ = Ease::DEFAULT;
    pass_ = 0;
    active_ = playing_ = autoKill_ = true;
    started_ = complete_ = recyclable_ = unscaled_ = purge_ = false;
    onComplete_ = nullptr;
    onKill_ = nullptr;
    onUpdate_ = nullptr;
}

void Tween::Invoke(const std::function<void()>& callback) {
    if (!callback) return;
    // A copy, so a callback that replaces or clears itself does not destroy the code it is running.
    std::function<void()> call = callback;
    try {
        call();
    } catch (const std::exception& e) {
        Log::Error(std::string("Tween callback failed: ") + e.what());
    } catch (...) {
        Log::Error("Tween callback failed: unknown error");
    }
}

void Tween::Step(double dt) {
    if (!active_ || !playing_ || complete_ || sequence_ != nullptr) return;
    // A bad frame time counts as 0 instead of skipping the step, so the tween still starts and
    // sets its value.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (delayElapsed_ < delay_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return;
        // Time beyond the delay goes into the first pass: with a delay of 0.5, 0.4 waited and a
        // step of 0.3, the tween advances by 0.2.
        dt = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
    }
    Advance(FullElapsed() + dt);
}

double Tween::TotalDuration() const {
    // Tested before the loop count, so an endless tween without length finishes at once. Advance
    // relies on this to keep its division by duration_ away from zero.
    if (duration_ <= 0) return 0;
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

// Stays finite for an endless tween by counting one pass, since a sequence needs a length to lay
// out.
double Tween::SpanInSequence() const {
    return delay_ + duration_ * (loops_ < 0 ? 1 : loops_);
}

void Tween::Advance(double full, bool forceDone) {
    if (!active_) return;
    if (!started_) {
        // Rewinding does not clear this flag, so Startup runs once and restarts reuse the same
        // start values. A failed Startup has already killed the tween, hence the return.
        started_ = true;
        if (!Guarded([&] { Startup(); })) return;
    }
    if (full < 0) full = 0;
    bool done = forceDone || full >= TotalDuration() - END_EPSILON;
    int newPass;
    double newPosition;
    if (done) {
        // An endless tween told to finish ends the pass it is in.
        newPass = loops_ < 0 ? pass_ : loops_ - 1;
        newPosition = duration_;
    } else {
        // With passes of 2 seconds, 5 seconds is pass 2 at position 1, and exactly 4 seconds is
        // pass 2 at position 0.
        newPass = static_cast<int>(std::floor(full / duration_));
        newPosition = full - newPass * duration_;
        // Rounding in the line above may leave the position slightly outside the pass.
        if (newPosition < 0) newPosition = 0;
        if (newPosition > duration_) newPosition = duration_;
    }

    if (newPass == pass_) {
        RenderPass(pass_, position_, newPosition);
    } else if (newPass > pass_) {
        // Finish the pass we are in so everything it holds lands on its end, then begin the new one.
        // Passes skipped whole by one long step leave no trace worth replaying.
        RenderPass(pass_, position_, duration_);
        if (!active_) return;
        pass_ = newPass;
        position_ = 0;
        OnPassStart();
        if (!active_) return;
        RenderPass(newPass, 0, newPosition);
    } else {
        // Backwards across a pass boundary (only a sequence driving its children does this).
        RenderPass(pass_, position_, 0);
        if (!active_) return;
        pass_ = newPass;
        // Entering an earlier Restart pass from behind, its content stands at the start values, so
        // it is played to its end first and then walked back. A Yoyo pass already ends where the
        // next one begins.
        if (loopType_ == ELoopType::Restart) RenderPass(newPass, 0, duration_);
        if (!active_) return;
        RenderPass(newPass, duration_, newPosition);
    }
    if (!active_) return;
    // Stored before the callbacks, so they read the new time from Elapsed().
    pass_ = newPass;
    position_ = newPosition;

    Invoke(onUpdate_);
    if (!active_) return;
    if (!done) {
        // Moving back from the end clears the flag, so reaching the end again reports completion
        // again.
        complete_ = false;
        return;
    }
    if (complete_) return;
    complete_ = true;
    // Nested tweens are neither stopped nor auto-killed here; their sequence may still rewind or
    // replay them.
    if (sequence_ == nullptr) playing_ = false;
    Invoke(onComplete_);
    if (active_ && sequence_ == nullptr && autoKill_) KillInternal();
}

void Tween::RenderPass(int pass, double from, double to) {
    if (loopType_ == ELoopType::Yoyo && pass % 2 == 1) {
        // Mirrors the position on odd passes: in a 2 second pass, 0 to 0.5 is rendered as 2 to
        // 1.5.
        Render(duration_ - from, duration_ - to);
    } else {
        Render(from, to);
    }
}

void Tween::GotoInSequence(double local) {
    if (!active_) return;
    double t = local - delay_;
    // A tween still in its delay stays unstarted, so its start values are read when the delay is
    // over.
    if (t < 0) {
        // Back before its start: put the start values back, if it ever ran.
        if (started_ && (pass_ > 0 || position_ > 0 || complete_)) Advance(0);
        return;
    }
    double total = duration_ * (loops_ < 0 ? 1 : loops_);
    // Times past the end are held at the end, so a long step of the sequence completes the child.
    Advance(t < total ? t : total);
}

void Tween::RewindAll() {
    // A tween that has not moved has nothing to put back. started_ stays set, which keeps the
    // start values already read.
    if (started_ && (pass_ > 0 || position_ > 0 || complete_)) {
        RewindContent();
        if (!active_) return;
    }
    pass_ = 0;
    position_ = 0;
    complete_ = false;
}

void Tween::KillInternal() {
    if (!active_) return;
    // Cleared before anything else runs, so a kill from inside the callbacks below returns at the
    // top and onKill_ runs once. A sequence's children are killed in OnKilled, before its own
    // callback.
    active_ = false;
    playing_ = false;
    if (manager_ != nullptr) manager_->NoteKilled();
    OnKilled();
    Invoke(onKill_);
}

// False means the tween is dead and the caller must stop. Without an owner the life check is
// skipped. After a throw the tween is killed first and the exception passed on when the manager's
// safe mode is off, so a failing setter is not called again next frame.
template <typename F>
bool Tween::Guarded(F&& call) {
    if (owner_ && !owner_->alive) {
        Log::Warning("Tween killed: the object it animates was destroyed");
        KillInternal();
        return false;
    }
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        Log::Warning(std::string("Tween killed: setting its value failed: ") + e.what());
        KillInternal();
        if (manager_ != nullptr && !manager_->SafeMode()) throw;
    } catch (...) {
        Log::Warning("Tween killed: setting its value failed: unknown error");
        KillInternal();
        if (manager_ != nullptr && !manager_->SafeMode()) throw;
    }
    return false;
}

bool Tween::RefuseNested(std::string_view what) const {
    if (sequence_ == nullptr) return false;
    Log::Warning(std::string("A tween inside a sequence is driven by it and can't be ") + std::string(what) +
                 " on its own");
    return true;
}

void Tween::Attach(TweenManager& manager) {
    manager_ = &manager;
    // ResetState turns recycling off, so the manager's setting is applied here.
    recyclable_ = manager.Recycling();
}

void Tween::Retire() {
    ResetState();
    // ResetState leaves the object marked active and playing, so both flags are cleared after it.
    // Reuse sets them again.
    active_ = false;
    playing_ = false;
    MarkDestroyed();
}

void Tween::Reuse() {
    Revive();
    active_ = true;
    playing_ = true;
}

}  // namespace rf::engine
