/*
 * Keeps tweens and callbacks in one list sorted by start time and turns a move of the sequence's
 * own clock into moves of its children. Additions pass through Adopt for tweens, then enter the
 * list at their start time, growing the timeline when a tween needs the room. Render picks a
 * direction: forward stops at each callback that has not fired, backward walks the list from its
 * end. Children and callbacks run user code that may kill this sequence, so the walks test
 * IsActive() after each one.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"

namespace rf::engine {
namespace {

// Negative, infinite and NaN times count as 0, so no element can start before the timeline does.
double Seconds(float value) {
    return std::isfinite(value) && value > 0 ? static_cast<double>(value) : 0.0;
}

}  // namespace

// Linear makes Render skip its remapping, so children run at the times they were laid out at.
Sequence::Sequence() {
    SetEase(EEase::Linear);
}

Sequence* Sequence::Append(Tween* tween) {
    if (!Adopt(tween, "appended")) return this;
    // Read before Place, which lengthens the timeline by this very tween.
    lastStepStart_ = TimelineDuration();
    Place({lastStepStart_, tween, nullptr, false});
    return this;
}

Sequence* Sequence::Join(Tween* tween) {
    if (!Adopt(tween, "joined")) return this;
    Place({lastStepStart_, tween, nullptr, false});
    return this;
}

Sequence* Sequence::Prepend(Tween* tween) {
    if (!Adopt(tween, "prepended")) return this;
    // Shifting comes before the insertion so the new tween itself stays at 0. Shift also adds the
    // tween's span to the timeline, which is why Place is not needed. With a 2 second tween, an
    // element at 1 moves to 3.
    Shift(tween->SpanInSequence());
    lastStepStart_ = 0;
    // In front of everything, including what now starts at 0 after a zero-length prepend.
    elements_.insert(elements_.begin(), Element{0, tween, nullptr, false});
    return this;
}

Sequence* Sequence::Insert(float at, Tween* tween) {
    if (!Adopt(tween, "inserted")) return this;
    // An inserted tween becomes the last step too, so a following Join starts with it.
    lastStepStart_ = Seconds(at);
    Place({lastStepStart_, tween, nullptr, false});
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    SetTimelineDuration(TimelineDuration() + Seconds(seconds));
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    Shift(Seconds(seconds));
    return this;
}

Sequence* Sequence::AppendCallback(std::function<void()> callback) {
    // lastStepStart_ is left alone, so a Join after a callback still lines up with the last tween.
    Place({TimelineDuration(), nullptr, std::move(callback), false});
    return this;
}

Sequence* Sequence::InsertCallback(float at, std::function<void()> callback) {
    Place({Seconds(at), nullptr, std::move(callback), false});
    return this;
}

bool Sequence::Adopt(Tween* tween, std::string_view how) {
    std::string why;
    if (tween == nullptr) {
        why = "there is no tween";
    } else if (!tween->IsActive()) {
        why = "the tween was killed";
    } else if (tween->ParentSequence() != nullptr) {
        why = "the tween already belongs to a sequence";
    } else if (&tween->Manager() != &Manager()) {
        why = "the tween belongs to another manager";
    } else {
        // A sequence may not end up inside itself.
        for (const Tween* up = this; up != nullptr; up = up->ParentSequence()) {
            // The walk starts at this sequence and climbs its parents. If A holds B, adding A to B
            // meets A on the way up and is refused; the parent test above misses this case,
            // because an outermost A has no parent.
            if (up == tween) {
                why = "a sequence can't contain itself";
                break;
            }
        }
    }
    if (!why.empty()) {
        Log::Warning("Tween not " + std::string(how) + " to the sequence: " + why);
        return false;
    }
    // From here on the tween refuses its own timing and playback calls.
    tween->sequence_ = this;
    // Inside a sequence an endless tween plays one pass: the sequence needs an end.
    if (tween->loops_ < 0) tween->loops_ = 1;
    return true;
}

void Sequence::Place(Element element) {
    if (element.tween != nullptr) {
        double end = element.start + element.tween->SpanInSequence();
        if (end > TimelineDuration()) SetTimelineDuration(end);
    }
    // upper_bound gives the place after equal starts, which keeps the order of adding: a new 1
    // among 0, 1, 1, 2 goes in just before the 2.
    auto at = std::upper_bound(elements_.begin(), elements_.end(), element.start,
                               [](double start, const Element& e) { return start < e.start; });
    elements_.insert(at, std::move(element));
}

void Sequence::Shift(double seconds) {
    if (seconds <= 0) return;
    for (auto& e : elements_) e.start += seconds;
    lastStepStart_ += seconds;
    SetTimelineDuration(TimelineDuration() + seconds);
}

void Sequence::Render(double from, double to) {
    double length = TimelineDuration();
    // With an ease, both ends are remapped so the direction is judged in eased time: at length 4,
    // position 1 with an eased value of 0.5 becomes 2 seconds. The length test avoids dividing by
    // zero.
    if (GetEase() != EEase::Linear && length > 0) {
        from = Ease::Evaluate(GetEase(), static_cast<float>(from / length)) * length;
        to = Ease::Evaluate(GetEase(), static_cast<float>(to / length)) * length;
    }
    // Equal positions count as forward, so callbacks at 0 fire even when the sequence has no
    // length.
    if (to >= from) {
        RenderForward(to);
    } else {
        RenderBackward(from, to);
    }
}

void Sequence::RenderForward(double to) {
    // A long step may cross callbacks; stopping at each one in turn lets a callback see the tweens
    // where they are at its moment, and fire before a tween that ends later reports completion.
    for (;;) {
        double horizon = to;
        for (const auto& e : elements_) {
            if (e.start > to) break;
            if (e.tween == nullptr && !e.fired) {
                horizon = e.start;
                break;
            }
        }
        // Each round fires the callback it stopped at, so the next search finds a later stop: a
        // step to 3 over callbacks at 1 and 2 renders to 1, 2 and 3.
        RenderUpTo(horizon);
        if (!IsActive() || horizon >= to) return;
    }
}

void Sequence::RenderUpTo(double horizon) {
    // By index and by copy: a callback may add to this sequence while we walk it.
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].start > horizon) break;
        if (elements_[i].tween == nullptr) {
            if (elements_[i].fired) continue;
            // Marked before the call, so a callback that moves this sequence does not run itself
            // again.
            elements_[i].fired = true;
            std::function<void()> callback = elements_[i].callback;
            Invoke(callback);
        } else {
            Tween* child = elements_[i].tween;
            double start = elements_[i].start;
            if (!child->IsActive()) continue;
            // A finished child is left alone past its end; setting its end value again would
            // overwrite a later tween of the same value.
            if (child->IsComplete() && horizon >= start + child->SpanInSequence()) continue;
            child->GotoInSequence(horizon - start);
        }
        if (!IsActive()) return;
    }
}

void Sequence::RenderBackward(double from, double to) {
    // Latest first, so where several tweens drive one value the earliest one has the last word.
    for (std::size_t i = elements_.size(); i-- > 0;) {
        if (i >= elements_.size()) continue;
        Tween* child = elements_[i].tween;
        double start = elements_[i].start;
        // A child that never started has no start values to put back, and one starting after
        // `from` was not reached. Callbacks and their fired flags stay untouched.
        if (child == nullptr || !child->IsActive() || !child->HasStarted() || start > from) continue;
        // The result may be negative: going from 5 to 1, a child at 3 gets -2 and returns to its
        // start values.
        child->GotoInSequence(to - start);
        if (!IsActive()) return;
    }
}

// Goes latest first like RenderBackward, so the earliest tween's start value is the one that
// stays.
void Sequence::RewindContent() {
    for (std::size_t i = elements_.size(); i-- > 0;) {
        if (i >= elements_.size()) continue;
        Tween* child = elements_[i].tween;
        if (child != nullptr && child->IsActive()) child->RewindAll();
        if (!IsActive()) return;
    }
    Rearm();
}

void Sequence::OnPassStart() {
    // Restart replays from the start values, so the children are rewound. Yoyo runs back from
    // where they stand and needs just the callbacks re-armed.
    if (LoopType() == ELoopType::Restart) {
        RewindContent();
    } else {
        Rearm();
    }
}

void Sequence::Rearm() {
    for (auto& e : elements_) e.fired = false;
}

void Sequence::OnKilled() {
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        // Kill would refuse a nested tween, so the children are ended through KillInternal, which
        // ignores those already dead.
        if (elements_[i].tween != nullptr) elements_[i].tween->KillInternal();
    }
}

void Sequence::ResetState() {
    Tween::ResetState();
    elements_.clear();
    lastStepStart_ = 0;
    // Has to follow the base reset, which puts the general default ease back.
    SetEase(EEase::Linear);
}

}  // namespace rf::engine
