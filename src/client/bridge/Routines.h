#pragma once
// The host's resumable task scheduler. Its tasks wait in the engine's routine pass; each record is the
// pass's step hook for its task and adds a completion callback with a cause, time-outs, cooperative
// stopping (all, or by sender), nesting with fixed one-frame costs, parking on RoutineEvents, and an
// optional per-frame time budget that spreads tasks over later frames when the game already runs late.
#include <functional>
#include <memory>
#include <random>

#include "client/bridge/RoutineEvent.h"
#include "client/bridge/RoutineInfo.h"
#include "client/bridge/RoutineList.h"
#include "client/context/ContextField.h"
#include "engine/Behaviour.h"

namespace rf {

class Routines : public engine::Behaviour {
  public:
    static constexpr int MAX_DELAY_TIMES = 3;
    static constexpr int CAPACITY_DEFAULT_SIZE = RoutineList::CAPACITY_DEFAULT_SIZE;
    static constexpr int CAPACITY_ADD_SIZE = RoutineList::CAPACITY_ADD_SIZE;

    using Task = std::shared_ptr<engine::IEnumerator>;

    static std::shared_ptr<RoutineInfo> Start(Task task) {
        return Start(std::move(task), nullptr, nullptr, 0);
    }
    static std::shared_ptr<RoutineInfo> Start(Task task, float timeout) {
        return Start(std::move(task), nullptr, nullptr, timeout);
    }
    static std::shared_ptr<RoutineInfo> Start(Task task, RoutineNotify notify) {
        return Start(std::move(task), std::move(notify), nullptr, 0);
    }
    static std::shared_ptr<RoutineInfo> Start(Task task, RoutineNotify notify, float timeout) {
        return Start(std::move(task), std::move(notify), nullptr, timeout);
    }
    static std::shared_ptr<RoutineInfo> Start(Task task, RoutineNotify notify, const void* sender) {
        return Start(std::move(task), std::move(notify), sender, 0);
    }
    static std::shared_ptr<RoutineInfo> Start(Task task, RoutineNotify notify, const void* sender,
                                              float timeOut);
    // Coroutine forms, so host code can write Routines::Start(DownloadTask(...)).
    static std::shared_ptr<RoutineInfo> Start(engine::Enumerator&& task, RoutineNotify notify = nullptr,
                                              const void* sender = nullptr, float timeOut = 0);

    static bool Exist(const std::shared_ptr<RoutineInfo>& record);
    static void SetCostTimeLimit(float fps, float maxCost);
    static void StopRoutine();
    static void StopRoutine(const void* sender);
    static int routineCount();

    // The one instance, created on a scene object of its own on first use.
    static Routines& Instance();
    struct RunState {
        Routines* instance = nullptr;
    };
    static Routines*& InstanceSlot();
    static constexpr ContextField<Routines*, &InstanceSlot> instance{};

    RoutineList routineList;
    float elapsedTime = 0;
    float fpsGap = 0;
    float maxCost = 0;
    bool executeAdj = false;
    bool overTime = false;
    RoutineNotify notifyHandler;

    const char* KindName() const override { return "Routines"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Starts driving a record in the engine's routine pass: its first step runs at once (a start, or a
    // resume from an event).
    void RunDriver(const std::shared_ptr<RoutineInfo>& record);
    // Lists a new record and runs its first step.
    std::shared_ptr<RoutineInfo> Launch(std::shared_ptr<RoutineInfo> record, RoutineNotify notify,
                                        const void* sender, float timeOut);
    // Ends a task: marks it ended, calls its callback (or the scheduler's) and unlists it.
    void Finish(const std::shared_ptr<RoutineInfo>& record, ENotifyCause cause);

    // The random draw of the time budget (0..3 inclusive); tests may seed it.
    int DrawDelay() { return std::uniform_int_distribution<int>(0, 3)(rng_); }
    void Seed(unsigned seed) { rng_.seed(seed); }

  private:
    friend class RoutineInfo;

    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace rf
