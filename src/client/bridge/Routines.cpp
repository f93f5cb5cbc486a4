#include "client/bridge/Routines.h"

#include <memory_resource>
#include <nlohmann/json.hpp>
#include <utility>

#include "client/context/ClientContext.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace rf {

Routines*& Routines::InstanceSlot() {
    return ClientContext::Current().Get<RunState>().instance;
}

namespace {

// Records come from a pool of their own, so the records of a burst of tasks sit side by side and a
// pass over them reads memory in order instead of hopping between the tasks' coroutine frames. Only
// the main thread makes and drops records; the pool is never destroyed, so a record may outlive
// the scheduler.
std::shared_ptr<RoutineInfo> NewRecord() {
    static auto* pool = new std::pmr::unsynchronized_pool_resource();
    return std::allocate_shared<RoutineInfo>(std::pmr::polymorphic_allocator<RoutineInfo>(pool));
}

float GameTime() {
    return static_cast<float>(engine::Time::time());
}
float RealTime() {
    return static_cast<float>(engine::Time::realtimeSinceStartup());
}
}  // namespace

// ---- the scheduler ----

Routines& Routines::Instance() {
    if (!instance) {
        auto* object = engine::GameObject::Create("Routines");
        engine::GameObject::DontDestroyOnLoad(object);
        auto* component = object->AddComponent<Routines>();
        if (!instance) instance = component;
    }
    return *instance;
}

std::shared_ptr<RoutineInfo> Routines::Start(Task task, RoutineNotify notify, const void* sender,
                                             float timeOut) {
    auto record = NewRecord();
    record->SetRoot(std::move(task));
    return Instance().Launch(std::move(record), std::move(notify), sender, timeOut);
}

std::shared_ptr<RoutineInfo> Routines::Start(engine::Enumerator&& task, RoutineNotify notify,
                                             const void* sender, float timeOut) {
    auto record = NewRecord();
    record->SetRoot(std::move(task));
    return Instance().Launch(std::move(record), std::move(notify), sender, timeOut);
}

std::shared_ptr<RoutineInfo> Routines::Launch(std::shared_ptr<RoutineInfo> record, RoutineNotify notify,
                                              const void* sender, float timeOut) {
    record->self_ = record;
    record->sender = sender;
    record->notifyHandler = std::move(notify);
    float now = GameTime();
    record->startTime = now;
    record->lastExecuteTime_ = now;
    record->timeout = timeOut > 0 ? now + timeOut : 0;
    routineList.Add(record);
    RunDriver(record);
    return record;
}

void Routines::RunDriver(const std::shared_ptr<RoutineInfo>& record) {
    record->driverDone_ = false;
    record->driverValue_ = nullptr;
    record->routine = nullptr;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    auto handle = engine->Routines().Start(record, this);
    // A record that ended or parked in its first step has no routine in the pass.
    if (handle->IsRunning() && !record->driverDone_) record->routine = std::move(handle);
}

void Routines::Finish(const std::shared_ptr<RoutineInfo>& record, ENotifyCause cause) {
    record->ended = true;
    if (record->routine) {
        // Keep the pass's time for the callback; the pass drops its entry when the step returns.
        record->lastExecuteTime_ = std::max(record->lastExecuteTime_, record->routine->LastDirectStep());
    }
    record->routine = nullptr;
    const RoutineNotify& handler = record->notifyHandler ? record->notifyHandler : notifyHandler;
    if (handler) {
        try {
            handler(*record, cause);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Routine notify error: ") + e.what());
        } catch (...) {
            engine::Log::Error("Routine notify error: unknown exception");
        }
    }
    routineList.Remove(*record);
    // An ended task is never stepped again: free it now (a stopped one is abandoned where it waits).
    record->ReleaseTasks();
}

bool Routines::Exist(const std::shared_ptr<RoutineInfo>& record) {
    return record && Instance().routineList.Contains(*record);
}

void Routines::SetCostTimeLimit(float fps, float maxCost) {
    Routines& self = Instance();
    if (fps <= 0 || maxCost <= 0) {
        self.fpsGap = 0;
        self.maxCost = 0;
    } else {
        self.fpsGap = 1.0f / fps;
        self.maxCost = maxCost;
    }
}

void Routines::StopRoutine() {
    Routines& self = Instance();
    for (int i = 0; i < self.routineList.count(); ++i) self.routineList[i]->Stop();
}

void Routines::StopRoutine(const void* sender) {
    Routines& self = Instance();
    for (int i = 0; i < self.routineList.count(); ++i) {
        auto& r = self.routineList[i];
        if (r->sender == sender) r->Stop();
    }
}

int Routines::routineCount() {
    return Instance().routineList.count();
}

void Routines::Awake() {
    instance = this;
}

void Routines::Update() {
    elapsedTime = RealTime();
    overTime = false;
    bool adjust = fpsGap > 0 && engine::Time::unscaledDeltaTime() > fpsGap;
    if (adjust == executeAdj) return;
    // With a time budget every step is a full one, which knows about postponing.
    executeAdj = adjust;
    for (int i = 0; i < routineList.count(); ++i)
        if (const auto& routine = routineList[i]->routine) routine->Refresh();
}

void Routines::OnDestroy() {
    // Waiting and parked records hold their tasks; drop them with the scheduler so nothing outlives it.
    for (int i = 0; i < routineList.count(); ++i) {
        auto record = routineList[i];
        if (auto routine = std::move(record->routine)) routine->Stop();
        record->ReleaseTasks();
    }
    if (instance == this) instance = nullptr;
}

}  // namespace rf
