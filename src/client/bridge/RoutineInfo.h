#pragma once
// The record of one task run by Routines: its nesting stack, timing, stop flag, list slot and outcome.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Enumerator.h"

namespace rf::engine {
class Coroutine;
}

namespace rf {

enum class ENotifyCause : int { None = 0, Ok = 1, TimeOut = 2, Break = 3, Error = 4 };
enum class EExecuteState : int { Break = 0, Continue = 1, Error = 2, Pending = 3 };

class RoutineInfo;
using RoutineNotify = std::function<void(RoutineInfo& record, ENotifyCause cause)>;

// One step's outcome: what to hand the engine (current) and what the driver does next.
struct ExecuteResult {
    engine::YieldValue* current = nullptr;  // points into the stepped task; null means nothing
    EExecuteState executeState = EExecuteState::Break;
};

class RoutineInfo {
public:
    std::vector<std::shared_ptr<engine::IEnumerator>> enumeratorStack;
    std::shared_ptr<engine::IEnumerator> currentEnumerator;
    RoutineNotify notifyHandler;
    float startTime = 0;
    float timeout = 0;
    float lastExecuteTime = 0;
    bool stopped = false;
    bool ended = false;
    std::uint8_t delay = 0;
    int index = -1;
    std::shared_ptr<engine::Coroutine> routine;
    const void* sender = nullptr;
    std::optional<std::string> errorMessage;

    float elapsedTime() const;
    float PendingTime() const;
    bool IsRunning() const { return !ended && index >= 0; }
    void Stop() {
        if (!ended) stopped = true;
    }

    // Advances the (nested) task by one step.
    ExecuteResult Step();
};

}  // namespace rf
