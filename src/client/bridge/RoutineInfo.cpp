/*
 * Drives one task for the scheduler, a step at a time. The engine's pass either calls MoveNext,
 * which checks stop, deadline and frame budget before Step, or resumes the coroutine itself by
 * DirectHandle and hands anything but a plain frame wait to AfterDirectStep. Both paths meet in
 * Advanced or Failed, and Act turns their result into waiting, parking on an event or ending
 * through Routines::Finish. Finish releases the tasks, so a step's result must not be used after
 * that.
 */
#include "client/bridge/RoutineInfo.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "client/bridge/Routines.h"
#include "engine/Coroutine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace rf {
namespace {

float GameTime() {
    return static_cast<float>(engine::Time::time());
}
float RealTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}

}  // namespace

engine::YieldValue RoutineInfo::NOTHING;

float RoutineInfo::elapsedTime() const {
    return ended ? 0.0f : GameTime() - startTime;
}
float RoutineInfo::PendingTime() const {
    return ended ? 0.0f : GameTime() - lastExecuteTime();
}

float RoutineInfo::lastExecuteTime() const {
    // A task resumed directly by the pass keeps its time in the pass's entry.
    if (routine) return std::max(lastExecuteTime_, routine->LastDirectStep());
    return lastExecuteTime_;
}

// Only marks the record: MoveNext checks the flag before stepping and ends with Break, so the
// task's body is not interrupted midway.
void RoutineInfo::Stop() {
    if (ended) return;
    stopped_ = true;
    // The next step must be a full one, which sees the stop.
    if (routine) routine->Refresh();
}

void RoutineInfo::SetRoot(engine::Enumerator&& task) {
    rootTask_ = std::move(task);
    // An empty task leaves no current one, so the first Step returns Break and the record ends as
    // Ok.
    SetCurrent(rootTask_.Valid() ? &rootTask_ : nullptr);
}

void RoutineInfo::SetRoot(std::shared_ptr<engine::IEnumerator> task) {
    rootShared_ = std::move(task);
    SetCurrent(rootShared_.get());
}

// The pointer and the handle change together here, so a non-null fastHandle_ proves the task is an
// Enumerator; the static_cast in Step relies on that.
void RoutineInfo::SetCurrent(engine::IEnumerator* task) {
    currentEnumerator = task;
    auto* coroutine = dynamic_cast<engine::Enumerator*>(task);
    fastHandle_ = coroutine ? coroutine->NativeHandle() : engine::Enumerator::Handle{};
}

void RoutineInfo::ReleaseTasks() {
    // The raw pointers go before their owners, so none is left pointing at a destroyed task.
    SetCurrent(nullptr);
    enumeratorStack.clear();
    nested_.clear();
    rootShared_.reset();
    rootTask_ = engine::Enumerator();
}

ExecuteResult RoutineInfo::Step() {
    lastExecuteTime_ = GameTime();
    if (!currentEnumerator) {
        if (enumeratorStack.empty()) return {nullptr, EExecuteState::Break};
        // The nested task ended in an earlier step; its parent resumes now.
        SetCurrent(enumeratorStack.back());
        enumeratorStack.pop_back();
        if (!currentEnumerator) return {nullptr, EExecuteState::Break};
    }
    bool hasNext;
    try {
        // Coroutines are stepped without the virtual call: the common case of every frame.
        hasNext = fastHandle_ ? static_cast<engine::Enumerator*>(currentEnumerator)->MoveNext()
                              : currentEnumerator->MoveNext();
    } catch (const std::exception& e) {
        return Failed(e.what());
    } catch (...) {
        return Failed("unknown exception");
    }
    return Advanced(hasNext);
}

ExecuteResult RoutineInfo::Failed(const std::string& message) {
    engine::Log::Error("Routine error: " + message);
    errorMessage = message;
    SetCurrent(nullptr);
    return {nullptr, EExecuteState::Error};
}

// Starting and ending a nested task each cost a frame. If the root yields a child that finishes at
// once, step 1 stores the child, step 2 runs it to its end and step 3 resumes the root.
ExecuteResult RoutineInfo::Advanced(bool hasNext) {
    if (!hasNext) [[unlikely]] {
        SetCurrent(nullptr);
        if (enumeratorStack.empty()) return {nullptr, EExecuteState::Break};
        nested_.pop_back();  // the nested task that just ended
        return {nullptr, EExecuteState::Continue};
    }
    engine::YieldValue& v = fastHandle_ ? fastHandle_.promise().Current() : currentEnumerator->Current();
    switch (v.kind) {
        case engine::EYield::Frame:
            return {&v, EExecuteState::Continue};
        case engine::EYield::Object:
            if (dynamic_cast<RoutineEvent*>(v.object.get())) return {&v, EExecuteState::Pending};
            return {&v, EExecuteState::Continue};
        case engine::EYield::Nested: {
            auto nested = std::move(v.nested);
            v.Reset();
            enumeratorStack.push_back(currentEnumerator);
            // The pointer is read before the move below empties nested.
            SetCurrent(nested.get());
            nested_.push_back(std::move(nested));
            return {nullptr, EExecuteState::Continue};
        }
        default:
            return {&v, EExecuteState::Continue};
    }
}

bool RoutineInfo::DriverEnd(ENotifyCause cause) {
    // Set before the callback runs, so a MoveNext made from inside it returns at once.
    driverDone_ = true;
    Routines::instance->Finish(self_.lock(), cause);
    return false;
}

bool RoutineInfo::Act(const ExecuteResult& result) {
    switch (result.executeState) {
        case EExecuteState::Continue:
            driverValue_ = result.current;
            return true;
        case EExecuteState::Pending: {
            // The cast holds because Advanced returns Pending only for a RoutineEvent.
            auto event = std::static_pointer_cast<RoutineEvent>(result.current->object);
            // Both fields are cleared before the event gets the record: RunDriver sets them again
            // on resume, and a resume from within Pending must not be overwritten.
            driverDone_ = true;
            routine = nullptr;
            event->Pending(self_.lock());
            return false;
        }
        case EExecuteState::Break:
            return DriverEnd(ENotifyCause::Ok);
        case EExecuteState::Error:
        default:
            return DriverEnd(ENotifyCause::Error);
    }
}

bool RoutineInfo::MoveNext() {
    if (driverDone_) return false;
    Routines& o = *Routines::instance;
    if (stopped_) return DriverEnd(ENotifyCause::Break);
    // The timeout is an absolute game time: started at 10 with a limit of 5, a step at 15 still
    // runs and a later one ends with TimeOut.
    if (timeout > 0 && GameTime() > timeout) return DriverEnd(ENotifyCause::TimeOut);

    if (o.executeAdj) [[unlikely]] {
        if (!o.overTime && RealTime() - o.elapsedTime > o.maxCost) o.overTime = true;
        if (o.overTime) {
            // A late frame postpones a task at most three times running. Delay 0 always waits, 1
            // waits on a draw of 2 or 3, 2 waits only on a 3, and at 3 the task runs and starts
            // again from 0.
            if (delay >= Routines::MAX_DELAY_TIMES) {
                delay = 0;
            } else if (delay == 0) {
                delay = 1;
                driverValue_ = nullptr;
                return true;
            } else if (o.DrawDelay() > delay) {
                ++delay;
                driverValue_ = nullptr;
                return true;
            }
        }
    }
    return Act(Step());
}

// Every check that MoveNext makes must rule out the direct path here, or it would be skipped.
engine::Enumerator::Handle RoutineInfo::DirectHandle() const {
    if (stopped_ || driverDone_ || timeout > 0 || (Routines::instance && Routines::instance->executeAdj))
        return {};
    return fastHandle_;
}

bool RoutineInfo::AfterDirectStep(float gameNow) {
    lastExecuteTime_ = gameNow;
    auto& promise = fastHandle_.promise();
    ExecuteResult result;
    if (promise.error) {
        // The coroutine was resumed outside Step's try block, so its exception is taken from the
        // promise and rethrown to reach the same Failed handling.
        auto error = std::exchange(promise.error, nullptr);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            result = Failed(e.what());
        } catch (...) {
            result = Failed("unknown exception");
        }
    } else {
        result = Advanced(!fastHandle_.done());
    }
    return Act(result);
}

}  // namespace rf
