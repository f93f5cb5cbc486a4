#include "engine/RoutineDriver.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory_resource>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/RoutineStepHook.h"
#include "engine/Time.h"

namespace rf::engine {
namespace {

// Records come from a pool of their own, so a run of starts leaves the routines' frames side by side in
// memory instead of interleaved with records the pass never reads. Handles may be let go on any thread,
// hence the synchronized pool; it is never destroyed, so a handle may outlive every driver.
std::shared_ptr<Coroutine> NewRecord() {
    static auto* pool = new std::pmr::synchronized_pool_resource();
    return std::allocate_shared<Coroutine>(std::pmr::polymorphic_allocator<Coroutine>(pool));
}

}  // namespace

void Coroutine::Stop() {
    if (driver_) driver_->Stop(*this);
}

void Coroutine::Refresh() {
    if (driver_ && state_ == EState::Running) driver_->Refresh(*this);
}

float Coroutine::LastDirectStep() const {
    return driver_ && state_ == EState::Running ? driver_->LastDirectStep(*this) : 0.0f;
}

RoutineDriver::~RoutineDriver() {
    Clear();
}

std::shared_ptr<Coroutine> RoutineDriver::Start(std::shared_ptr<IEnumerator> routine, Behaviour* owner) {
    auto record = NewRecord();
    record->owner_ = owner;
    if (!routine) {
        record->state_ = Coroutine::EState::Finished;
        return record;
    }
    record->driver_ = this;
    record->root_ = std::move(routine);
    std::size_t index = entries_.size();
    record->index_ = index;
    entries_.emplace_back().record = record;
    slots_.emplace_back();
    SetTop(index);
    ++liveCount_;
    Advance(index);
    if (depth_ == 0) FlushGraveyard();
    return record;
}

void RoutineDriver::SetTop(std::size_t index) {
    Entry& entry = entries_[index];
    slots_[index].fast = {};
    entry.top = entry.record->Top();
    if (auto* hook = dynamic_cast<RoutineStepHook*>(entry.top)) {
        entry.hooked = true;
        entry.direct = hook->DirectHandle();
        return;
    }
    entry.hooked = false;
    auto* coroutine = dynamic_cast<Enumerator*>(entry.top);
    entry.direct = coroutine ? coroutine->NativeHandle() : Enumerator::Handle{};
}

void RoutineDriver::MarkDead(std::size_t index) {
    Entry& entry = entries_[index];
    entry.wait = EWait::Done;
    entry.direct = {};
    entry.top = nullptr;
    slots_[index].fast = {};
    firstDead_ = std::min(firstDead_, index);
    --liveCount_;
}

void RoutineDriver::Stop(Coroutine& routine) {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return;
    std::size_t index = routine.index_;
    MarkDead(index);
    routine.state_ = Coroutine::EState::Stopped;
    if (depth_ > 0) {
        // It may be the very routine whose code is running (or one that started it): its frames are
        // released once no routine code is on the stack.
        graveyard_.push_back(entries_[index].record);
        return;
    }
    auto released = routine.TakeRoutines();
}

void RoutineDriver::Refresh(Coroutine& routine) {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return;
    std::size_t index = routine.index_;
    Entry& entry = entries_[index];
    if (!entry.hooked || entry.wait == EWait::Done) return;
    entry.direct = static_cast<RoutineStepHook*>(entry.top)->DirectHandle();
    Arm(index);
}

float RoutineDriver::LastDirectStep(const Coroutine& routine) const {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return 0.0f;
    return slots_[routine.index_].lastStep;
}

void RoutineDriver::Finish(std::size_t index, Coroutine::EState state) {
    Coroutine& record = *entries_[index].record;
    record.state_ = state;
    MarkDead(index);
    // A routine that ended is not on the stack, so it can go now. Its destructors may start or stop
    // other routines and so move the list: take the routines out first.
    auto released = record.TakeRoutines();
}

void RoutineDriver::Fail(std::size_t index, const char* what) {
    Log::Error(std::string("Routine error: ") + what);
    if (entries_[index].wait != EWait::Done) Finish(index, Coroutine::EState::Failed);
}

void RoutineDriver::FlushGraveyard() {
    while (!graveyard_.empty()) {
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        for (auto& record : dead) {
            auto released = record->TakeRoutines();
        }
    }
}

void RoutineDriver::Advance(std::size_t index) {
    // Slots only move in the compaction after a pass, never while a routine runs, so index stays valid;
    // the list itself may grow (routines started from here), so entries are looked up again after a step.
    for (;;) {
        Entry& entry = entries_[index];
        IEnumerator* top = entry.top;
        Enumerator::Handle direct = entry.direct;
        bool more = false;
        YieldValue* current = nullptr;
        ++depth_;
        try {
            if (direct && !entry.hooked) {
                // Enumerator::MoveNext without the trip through the object.
                if (!direct.done()) {
                    direct.resume();
                    auto& promise = direct.promise();
                    if (promise.error) [[unlikely]]
                        std::rethrow_exception(std::exchange(promise.error, nullptr));
                    more = !direct.done();
                    current = &promise.Current();
                }
            } else {
                more = top->MoveNext();
                if (more) current = &top->Current();
            }
        } catch (const std::exception& e) {
            --depth_;
            Fail(index, e.what());
            return;
        } catch (...) {
            --depth_;
            Fail(index, "unknown exception");
            return;
        }
        --depth_;
        if (!Settle(index, more, current)) return;
    }
}

bool RoutineDriver::Settle(std::size_t index, bool more, YieldValue* current) {
    Entry& entry = entries_[index];
    if (entry.wait == EWait::Done) return false;  // stopped while it ran
    Coroutine& record = *entry.record;
    if (!more) {
        // The nested routine that ended may run destructors that touch the list: unhook it first.
        if (record.nested_.empty()) {
            Finish(index, Coroutine::EState::Finished);
            return false;
        }
        auto ended = std::move(record.nested_.back());
        record.nested_.pop_back();
        SetTop(index);
        ended.reset();
        // The parent resumes in the pass in which its nested routine ended.
        return entries_[index].wait != EWait::Done;
    }
    if (current->kind == EYield::Nested && current->nested) {
        // A nested routine runs at once up to its first yield.
        record.nested_.push_back(current->nested);
        SetTop(index);
        return true;
    }
    Classify(index, *current);
    if (entry.hooked) entry.direct = static_cast<RoutineStepHook*>(entry.top)->DirectHandle();
    Arm(index);
    return false;
}

void RoutineDriver::AfterFastStep(std::size_t index, Enumerator::Handle handle) {
    if (entries_[index].hooked) {
        // The routine's scheduler finishes the step (errors, endings, its own nesting).
        auto* hook = static_cast<RoutineStepHook*>(entries_[index].top);
        ++depth_;
        bool more = hook->AfterDirectStep(passGameTime_);
        --depth_;
        if (Settle(index, more, more ? &hook->Current() : nullptr)) Advance(index);
        return;
    }
    auto& promise = handle.promise();
    if (promise.error) {
        auto error = std::exchange(promise.error, nullptr);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Fail(index, e.what());
        } catch (...) {
            Fail(index, "unknown exception");
        }
        return;
    }
    bool more = !handle.done();
    if (Settle(index, more, more ? &promise.Current() : nullptr)) Advance(index);
}

void RoutineDriver::Classify(std::size_t index, YieldValue& current) {
    Entry& entry = entries_[index];
    entry.Set(current, frame_, slots_[index].readyFrame);
    if (entry.wait == EWait::EndOfFrame) endOfFrame_.push_back(entry.record);
}

void RoutineDriver::RunPass() {
    const auto times = RoutineWait::PassTimes::Current(frame_);
    const std::uint64_t frame = frame_;
    const float gameNow = static_cast<float>(Time::time());
    const std::uint64_t stamp = Slot::Stamp(RoutineWait::NextFrame(frame), gameNow);
    passGameTime_ = gameNow;
    const std::size_t count = slots_.size();
    // Routine code runs all through the pass: a stop only marks, the release comes after it.
    ++depth_;
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& slot = slots_[i];
        const Enumerator::Handle handle = slot.fast;
        if (handle) {
            if (!RoutineWait::FrameReady(slot.readyFrame, frame)) continue;
            // The common case, kept inline: a coroutine that waits one frame at a time. Its promise
            // catches its exceptions (and then it is done), so resuming cannot throw, and a coroutine
            // that is not done and yielded nothing waits one more frame.
            handle.resume();
            if (!handle.done() && handle.promise().kind == EYield::Frame) [[likely]] {
                slots_[i].Write(stamp);  // the step may have grown the list: index it again
            } else {
                AfterFastStep(i, handle);
            }
            continue;
        }
        const Entry& entry = entries_[i];
        if (entry.wait == EWait::Done || entry.wait == EWait::EndOfFrame) continue;
        if (entry.ReadyInPass(times, slot.readyFrame)) Advance(i);
    }
    --depth_;
    Compact();
    FlushGraveyard();
}

void RoutineDriver::Compact() {
    // Routines started during the pass sit after it and only move down, in start order like the rest.
    if (firstDead_ >= entries_.size()) {
        firstDead_ = NO_DEAD;
        return;
    }
    std::size_t write = firstDead_;
    for (std::size_t i = firstDead_; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.wait == EWait::Done) {
            entry.record.reset();
            continue;
        }
        if (write != i) {
            entries_[write] = std::move(entry);
            slots_[write] = slots_[i];
            entries_[write].record->index_ = write;
        }
        ++write;
    }
    entries_.resize(write);
    slots_.resize(write);
    firstDead_ = NO_DEAD;
}

void RoutineDriver::RunEndOfFramePass() {
    // Routines that wait for the end of frame again during this pass land in the fresh list.
    endOfFrameRunning_.swap(endOfFrame_);
    for (auto& record : endOfFrameRunning_) {
        if (record->state_ != Coroutine::EState::Running || record->driver_ != this) continue;
        if (entries_[record->index_].wait != EWait::EndOfFrame) continue;
        Advance(record->index_);
    }
    endOfFrameRunning_.clear();
    FlushGraveyard();
}

double RoutineDriver::SecondsUntilDue(double nowReal, double frameStart) const {
    double due = std::numeric_limits<double>::infinity();
    for (const Entry& entry : entries_) {
        due = std::min(due, entry.SecondsUntilDue(nowReal, frameStart));
        if (due <= 0) return 0;
    }
    return due;
}

void RoutineDriver::Clear() {
    std::vector<Coroutine::Routines> stacks;
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    slots_.clear();
    firstDead_ = NO_DEAD;
    for (auto& entry : entries) {
        if (!entry.record) continue;
        Coroutine& record = *entry.record;
        if (record.state_ == Coroutine::EState::Running) record.state_ = Coroutine::EState::Stopped;
        record.driver_ = nullptr;
        stacks.push_back(record.TakeRoutines());
    }
    liveCount_ = 0;
    endOfFrame_.clear();
    endOfFrameRunning_.clear();
    FlushGraveyard();
    stacks.clear();
}

}  // namespace rf::engine
