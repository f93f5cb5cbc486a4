#include "engine/RoutineDriver.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Time.h"

namespace rf::engine {
namespace {

// Frame times are sums of frame intervals; a deadline built from the same sums must not miss its frame
// by a rounding error.
constexpr double TIME_EPSILON = 1e-9;

}  // namespace

void Coroutine::Stop() {
    if (driver_) driver_->Stop(*this);
}

RoutineDriver::~RoutineDriver() {
    Clear();
}

std::shared_ptr<Coroutine> RoutineDriver::Start(std::shared_ptr<IEnumerator> routine, Behaviour* owner) {
    auto record = std::make_shared<Coroutine>();
    record->owner_ = owner;
    if (!routine) {
        record->state_ = Coroutine::EState::Finished;
        return record;
    }
    record->driver_ = this;
    record->stack_.push_back(std::move(routine));
    std::size_t index = entries_.size();
    record->index_ = index;
    Entry& entry = entries_.emplace_back();
    entry.record = record;
    SetTop(entry);
    ++liveCount_;
    Advance(index);
    return record;
}

void RoutineDriver::SetTop(Entry& entry) {
    entry.top = entry.record->stack_.back().get();
    entry.fast = dynamic_cast<Enumerator*>(entry.top);
}

void RoutineDriver::Stop(Coroutine& routine) {
    if (routine.state_ != Coroutine::EState::Running || routine.driver_ != this) return;
    if (routine.runDepth_ > 0) {
        // Its frame is live on the stack; it ends as soon as it yields.
        entries_[routine.index_].stopRequested = true;
        return;
    }
    Finish(routine.index_, Coroutine::EState::Stopped);
}

void RoutineDriver::Finish(std::size_t index, Coroutine::EState state) {
    Entry& entry = entries_[index];
    Coroutine& record = *entry.record;
    record.state_ = state;
    entry.dead = true;
    entry.top = nullptr;
    entry.fast = nullptr;
    --liveCount_;
    // Releasing the routines runs their destructors, which may start or stop other routines and so
    // move the list: take them out first.
    auto stack = std::move(record.stack_);
    record.stack_.clear();
    stack.clear();
}

void RoutineDriver::Advance(std::size_t index) {
    for (;;) {
        Entry* entry = &entries_[index];
        Coroutine& record = *entry->record;
        IEnumerator* top = entry->top;
        Enumerator* fast = entry->fast;
        bool more;
        try {
            ++record.runDepth_;
            more = fast ? fast->MoveNext() : top->MoveNext();
            --record.runDepth_;
        } catch (const std::exception& e) {
            --record.runDepth_;
            Log::Error(std::string("Routine error: ") + e.what());
            Finish(record.index_, Coroutine::EState::Failed);
            return;
        } catch (...) {
            --record.runDepth_;
            Log::Error("Routine error: unknown exception");
            Finish(record.index_, Coroutine::EState::Failed);
            return;
        }
        // The routine may have started others and so moved the list.
        index = record.index_;
        entry = &entries_[index];
        if (entry->stopRequested) {
            Finish(index, Coroutine::EState::Stopped);
            return;
        }
        if (!more) {
            record.stack_.pop_back();
            if (record.stack_.empty()) {
                Finish(index, Coroutine::EState::Finished);
                return;
            }
            // The parent resumes in the pass in which its nested routine ended.
            SetTop(*entry);
            continue;
        }
        YieldValue& current = fast ? fast->Current() : top->Current();
        if (current.kind == EYield::Nested && current.nested) {
            // A nested routine runs at once up to its first yield.
            record.stack_.push_back(current.nested);
            SetTop(*entry);
            continue;
        }
        Classify(*entry, current);
        return;
    }
}

void RoutineDriver::Classify(Entry& entry, YieldValue& current) {
    switch (current.kind) {
        case EYield::GameSeconds:
            entry.wait = EYield::GameSeconds;
            entry.deadline = Time::time() + current.seconds;
            return;
        case EYield::RealSeconds:
            entry.wait = EYield::RealSeconds;
            entry.deadline = Time::unscaledTime() + current.seconds;
            return;
        case EYield::EndOfFrame:
            entry.wait = EYield::EndOfFrame;
            endOfFrame_.push_back(entry.record);
            return;
        case EYield::Async:
            if (auto* op = dynamic_cast<AsyncOperation*>(current.object.get())) {
                entry.wait = EYield::Async;
                entry.async = op;
                return;
            }
            break;
        default:
            break;
    }
    // Nothing, or an object this driver does not know: one frame.
    entry.wait = EYield::Frame;
    entry.readyFrame = frame_ + 1;
}

void RoutineDriver::RunPass() {
    inPass_ = true;
    const double now = Time::time() + TIME_EPSILON;
    const double unscaledNow = Time::unscaledTime() + TIME_EPSILON;
    const std::uint64_t frame = frame_;
    const std::size_t count = entries_.size();
    std::size_t write = 0;
    for (std::size_t i = 0; i < count; ++i) {
        {
            Entry& entry = entries_[i];
            if (!entry.dead) {
                bool ready;
                switch (entry.wait) {
                    case EYield::Frame:
                        ready = frame >= entry.readyFrame;
                        break;
                    case EYield::GameSeconds:
                        ready = now >= entry.deadline;
                        break;
                    case EYield::RealSeconds:
                        ready = unscaledNow >= entry.deadline;
                        break;
                    case EYield::Async:
                        ready = entry.async->IsDone();
                        break;
                    default:
                        ready = false;
                        break;
                }
                if (ready) Advance(i);
            }
        }
        // Compact as we go: slots before i are settled, so a live entry moves down into the gap.
        Entry& entry = entries_[i];
        if (entry.dead) {
            entry.record.reset();
            continue;
        }
        if (write != i) {
            entries_[write] = std::move(entry);
            entries_[write].record->index_ = write;
        }
        ++write;
    }
    // Routines started during the pass wait for the next one; they only move down.
    for (std::size_t i = count; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.dead) continue;
        if (write != i) {
            entries_[write] = std::move(entry);
            entries_[write].record->index_ = write;
        }
        ++write;
    }
    entries_.resize(write);
    inPass_ = false;
}

void RoutineDriver::RunEndOfFramePass() {
    // Routines that wait for the end of frame again during this pass land in the fresh list.
    endOfFrameRunning_.swap(endOfFrame_);
    for (auto& record : endOfFrameRunning_) {
        if (record->state_ != Coroutine::EState::Running || record->driver_ != this) continue;
        Entry& entry = entries_[record->index_];
        if (entry.dead || entry.wait != EYield::EndOfFrame) continue;
        Advance(record->index_);
    }
    endOfFrameRunning_.clear();
}

void RoutineDriver::Clear() {
    std::vector<std::vector<std::shared_ptr<IEnumerator>>> stacks;
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    for (auto& entry : entries) {
        if (entry.dead || !entry.record) continue;
        Coroutine& record = *entry.record;
        record.state_ = Coroutine::EState::Stopped;
        record.driver_ = nullptr;
        stacks.push_back(std::move(record.stack_));
        record.stack_.clear();
    }
    liveCount_ = 0;
    endOfFrame_.clear();
    endOfFrameRunning_.clear();
    stacks.clear();
}

}  // namespace rf::engine
