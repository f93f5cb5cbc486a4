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
    Entry& entry = entries_.emplace_back();
    entry.record = record;
    SetTop(entry);
    ++liveCount_;
    Advance(index);
    if (depth_ == 0) FlushGraveyard();
    return record;
}

void RoutineDriver::SetTop(Entry& entry) {
    entry.top = entry.record->Top();
    if (auto* hook = dynamic_cast<RoutineStepHook*>(entry.top)) {
        entry.hooked = true;
        entry.fast = hook->DirectHandle();
        return;
    }
    entry.hooked = false;
    auto* coroutine = dynamic_cast<Enumerator*>(entry.top);
    entry.fast = coroutine ? coroutine->NativeHandle() : Enumerator::Handle{};
}

void RoutineDriver::Stop(Coroutine& routine) {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return;
    std::size_t index = routine.index_;
    Entry& entry = entries_[index];
    entry.wait = EWait::Done;
    entry.fast = {};
    entry.top = nullptr;
    routine.state_ = Coroutine::EState::Stopped;
    --liveCount_;
    if (depth_ > 0) {
        // It may be the very routine whose code is running (or one that started it): its frames are
        // released once no routine code is on the stack.
        graveyard_.push_back(entry.record);
        return;
    }
    auto released = routine.TakeRoutines();
}

void RoutineDriver::Refresh(Coroutine& routine) {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return;
    Entry& entry = entries_[routine.index_];
    if (entry.hooked && entry.wait != EWait::Done)
        entry.fast = static_cast<RoutineStepHook*>(entry.top)->DirectHandle();
}

float RoutineDriver::LastDirectStep(const Coroutine& routine) const {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return 0.0f;
    return entries_[routine.index_].lastStep;
}

void RoutineDriver::Finish(std::size_t index, Coroutine::EState state) {
    Entry& entry = entries_[index];
    Coroutine& record = *entry.record;
    record.state_ = state;
    entry.wait = EWait::Done;
    entry.fast = {};
    entry.top = nullptr;
    --liveCount_;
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
    // Slots only move in the pass's compaction, never while a routine runs, so index stays valid; the
    // list itself may grow (routines started from here), so entries are looked up again after a step.
    for (;;) {
        Entry& entry = entries_[index];
        IEnumerator* top = entry.top;
        Enumerator::Handle fast = entry.fast;
        bool more = false;
        YieldValue* current = nullptr;
        ++depth_;
        try {
            if (fast && !entry.hooked) {
                // Enumerator::MoveNext without the trip through the object.
                if (!fast.done()) {
                    fast.resume();
                    auto& promise = fast.promise();
                    if (promise.error) [[unlikely]]
                        std::rethrow_exception(std::exchange(promise.error, nullptr));
                    more = !fast.done();
                    current = &promise.current;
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
        SetTop(entries_[index]);
        ended.reset();
        // The parent resumes in the pass in which its nested routine ended.
        return entries_[index].wait != EWait::Done;
    }
    if (current->kind == EYield::Nested && current->nested) {
        // A nested routine runs at once up to its first yield.
        record.nested_.push_back(current->nested);
        SetTop(entry);
        return true;
    }
    Classify(entry, *current);
    if (entry.hooked) entry.fast = static_cast<RoutineStepHook*>(entry.top)->DirectHandle();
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
    if (Settle(index, more, more ? &promise.current : nullptr)) Advance(index);
}

void RoutineDriver::Classify(Entry& entry, YieldValue& current) {
    entry.Set(current, frame_);
    if (entry.wait == EWait::EndOfFrame) endOfFrame_.push_back(entry.record);
}

void RoutineDriver::RunPass() {
    const auto times = RoutineWait::PassTimes::Current(frame_);
    const std::uint64_t frame = frame_;
    const std::uint64_t nextFrame = frame + 1;
    const float gameNow = static_cast<float>(Time::time());
    passGameTime_ = gameNow;
    const std::size_t count = entries_.size();
    std::size_t write = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = &entries_[i];
        if (entry->wait == EWait::Frame) {
            if (entry->readyFrame <= frame) {
                if (Enumerator::Handle handle = entry->fast) {
                    // The common case, kept inline: a coroutine that waits one frame at a time. Its
                    // exceptions are caught by its promise, so resuming cannot throw.
                    ++depth_;
                    handle.resume();
                    --depth_;
                    entry = &entries_[i];
                    auto& promise = handle.promise();
                    if (!promise.error && !handle.done() && promise.current.kind == EYield::Frame &&
                        entry->wait == EWait::Frame) [[likely]] {
                        entry->readyFrame = nextFrame;
                        entry->lastStep = gameNow;
                    } else {
                        AfterFastStep(i, handle);
                    }
                } else {
                    Advance(i);
                }
                entry = &entries_[i];
            }
        } else if (entry->wait != EWait::Done) {
            if (entry->ReadyInPass(times)) {
                Advance(i);
                entry = &entries_[i];
            }
        }
        // Compact as we go: slots before i are settled, so a live entry moves down into the gap.
        if (entry->wait == EWait::Done) {
            entry->record.reset();
            continue;
        }
        if (write != i) {
            entries_[write] = std::move(*entry);
            entries_[write].record->index_ = write;
        }
        ++write;
    }
    // Routines started during the pass wait for the next one; they only move down.
    for (std::size_t i = count; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.wait == EWait::Done) continue;
        if (write != i) {
            entries_[write] = std::move(entry);
            entries_[write].record->index_ = write;
        }
        ++write;
    }
    entries_.resize(write);
    FlushGraveyard();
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
