#pragma once
// The record of one task run by Routines: its nesting stack, timing, stop flag, list slot and outcome.
// The record is also the driver of its task: each of its steps (MoveNext) is one scheduler step, run by
// the engine's routine pass, which keeps everything a frame touches per task in one object.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/text/EnumNames.h"
#include "engine/Enumerator.h"
#include "engine/RoutineStepHook.h"

namespace rf::engine {
class Coroutine;
}

namespace rf {

enum class ENotifyCause : int { None = 0, Ok = 1, TimeOut = 2, Break = 3, Error = 4 };
inline constexpr auto NOTIFY_CAUSE_NAMES = core::EnumNames<ENotifyCause>({{"None", ENotifyCause::None},
                                                                          {"Ok", ENotifyCause::Ok},
                                                                          {"TimeOut", ENotifyCause::TimeOut},
                                                                          {"Break", ENotifyCause::Break},
                                                                          {"Error", ENotifyCause::Error}});
enum class EExecuteState : int { Break = 0, Continue = 1, Error = 2, Pending = 3 };

class RoutineInfo;
class Routines;
using RoutineNotify = std::function<void(RoutineInfo& record, ENotifyCause cause)>;

// One step's outcome: what to hand the engine (current) and what the driver does next.
struct ExecuteResult {
    engine::YieldValue* current = nullptr;  // points into the stepped task; null means nothing
    EExecuteState executeState = EExecuteState::Break;
};

// A frame's step of a plain task (a coroutine with no stop, time-out or budget to watch) does not touch
// its record at all: the engine's list entry resumes it directly. The record holds the rest.
class RoutineInfo final : public engine::RoutineStepHook {
  public:
    // The (nested) task being stepped; its parents are in enumeratorStack (innermost last). The record
    // owns all of them.
    engine::IEnumerator* currentEnumerator = nullptr;
    float timeout = 0;
    bool ended = false;
    std::uint8_t delay = 0;
    int index = -1;
    float startTime = 0;
    std::vector<engine::IEnumerator*> enumeratorStack;
    RoutineNotify notifyHandler;
    std::shared_ptr<engine::Coroutine> routine;
    const void* sender = nullptr;
    std::optional<std::string> errorMessage;

    RoutineInfo() = default;
    RoutineInfo(const RoutineInfo&) = delete;
    RoutineInfo& operator=(const RoutineInfo&) = delete;

    float elapsedTime() const;
    float PendingTime() const;
    bool IsRunning() const { return !ended && index >= 0; }
    // A stop takes effect at the task's next step.
    void Stop();
    bool stopped() const { return stopped_; }
    // Game time of the task's last step.
    float lastExecuteTime() const;

    // Advances the (nested) task by one step.
    ExecuteResult Step();

    // The driver protocol: one driver step per engine step; false when the task finished or parked.
    bool MoveNext() override;
    engine::YieldValue& Current() override { return driverValue_ ? *driverValue_ : NOTHING; }
    // The coroutine the pass may resume directly, or null when the next step must be a full one.
    engine::Enumerator::Handle DirectHandle() const override;
    // The rest of a step whose coroutine the pass resumed itself and which did something else than
    // wait a frame; false when the driver ended.
    bool AfterDirectStep(float gameNow) override;

  private:
    friend class Routines;

    // The value of "wait one frame", shared by every record.
    static engine::YieldValue NOTHING;

    void SetRoot(engine::Enumerator&& task);
    void SetRoot(std::shared_ptr<engine::IEnumerator> task);
    void SetCurrent(engine::IEnumerator* task);
    // Drops the task and its nesting (the record keeps its outcome fields).
    void ReleaseTasks();
    bool DriverEnd(ENotifyCause cause);
    // The two halves of Step around advancing the task, and the driver's reaction to a step.
    ExecuteResult Failed(const std::string& message);
    ExecuteResult Advanced(bool hasNext);
    bool Act(const ExecuteResult& result);

    engine::Enumerator::Handle fastHandle_;  // currentEnumerator's coroutine, when it is one
    engine::Enumerator rootTask_;            // the task itself, when it is a coroutine
    engine::YieldValue* driverValue_ = nullptr;
    float lastExecuteTime_ = 0;
    bool stopped_ = false;
    bool driverDone_ = false;

    std::shared_ptr<engine::IEnumerator> rootShared_;
    std::weak_ptr<RoutineInfo> self_;  // set when listed; the driver hands itself to events and callbacks
    std::vector<std::shared_ptr<engine::IEnumerator>> nested_;  // owners of the nested tasks
};

}  // namespace rf
