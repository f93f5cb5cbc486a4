#include "client/bridge/Routines.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace rf {

Routines* Routines::instance = nullptr;

namespace {
float GameTime() { return static_cast<float>(engine::Time::time()); }
float RealTime() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }
}  // namespace

// ---- the record ----

engine::YieldValue RoutineInfo::NOTHING;

float RoutineInfo::elapsedTime() const { return ended ? 0.0f : GameTime() - startTime; }
float RoutineInfo::PendingTime() const { return ended ? 0.0f : GameTime() - lastExecuteTime; }

void RoutineInfo::SetRoot(engine::Enumerator&& task) {
    rootTask_ = std::move(task);
    SetCurrent(rootTask_.Valid() ? &rootTask_ : nullptr);
}

void RoutineInfo::SetRoot(std::shared_ptr<engine::IEnumerator> task) {
    rootShared_ = std::move(task);
    SetCurrent(rootShared_.get());
}

void RoutineInfo::SetCurrent(engine::IEnumerator* task) {
    currentEnumerator = task;
    currentIsCoroutine_ = dynamic_cast<engine::Enumerator*>(task) != nullptr;
}

void RoutineInfo::ReleaseTasks() {
    SetCurrent(nullptr);
    enumeratorStack.clear();
    nested_.clear();
    rootShared_.reset();
    rootTask_ = engine::Enumerator();
}

ExecuteResult RoutineInfo::Step() {
    lastExecuteTime = GameTime();
    if (!currentEnumerator) {
        if (enumeratorStack.empty()) return {nullptr, EExecuteState::Break};
        SetCurrent(enumeratorStack.back());
        enumeratorStack.pop_back();
        if (!currentEnumerator) return {nullptr, EExecuteState::Break};
    }
    bool hasNext;
    try {
        // Coroutines are stepped without the virtual call: the common case of every frame.
        hasNext = currentIsCoroutine_ ? static_cast<engine::Enumerator*>(currentEnumerator)->MoveNext()
                                      : currentEnumerator->MoveNext();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Routine error: ") + e.what());
        errorMessage = e.what();
        SetCurrent(nullptr);
        return {nullptr, EExecuteState::Error};
    } catch (...) {
        engine::Log::Error("Routine error: unknown exception");
        errorMessage = "unknown exception";
        SetCurrent(nullptr);
        return {nullptr, EExecuteState::Error};
    }
    if (!hasNext) [[unlikely]] {
        SetCurrent(nullptr);
        if (enumeratorStack.empty()) return {nullptr, EExecuteState::Break};
        nested_.pop_back();  // the nested task that just ended
        return {nullptr, EExecuteState::Continue};
    }
    engine::YieldValue& v = currentIsCoroutine_ ? static_cast<engine::Enumerator*>(currentEnumerator)->Current()
                                                : currentEnumerator->Current();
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
            SetCurrent(nested.get());
            nested_.push_back(std::move(nested));
            return {nullptr, EExecuteState::Continue};
        }
        default:
            return {&v, EExecuteState::Continue};
    }
}

bool RoutineInfo::DriverEnd(ENotifyCause cause) {
    driverDone_ = true;
    Routines::instance->Finish(self_.lock(), cause);
    return false;
}

bool RoutineInfo::MoveNext() {
    if (driverDone_) return false;
    Routines& o = *Routines::instance;
    if (stopped) return DriverEnd(ENotifyCause::Break);
    if (timeout > 0 && GameTime() > timeout) return DriverEnd(ENotifyCause::TimeOut);

    if (o.executeAdj) [[unlikely]] {
        if (!o.overTime && RealTime() - o.elapsedTime > o.maxCost) o.overTime = true;
        if (o.overTime) {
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

    ExecuteResult result = Step();
    switch (result.executeState) {
        case EExecuteState::Continue:
            driverValue_ = result.current;
            return true;
        case EExecuteState::Pending: {
            auto event = std::static_pointer_cast<RoutineEvent>(result.current->object);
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

// ---- events ----

void RoutineEvent::Continue(int count) {
    int n = std::min<int>(count, static_cast<int>(pendingQueue.size()));
    for (int i = 0; i < n; ++i) {
        auto record = std::move(pendingQueue.front());
        pendingQueue.pop_front();
        Routines::Instance().RunDriver(record);
    }
}

void RoutineEvent::ContinueAll() { Continue(static_cast<int>(pendingQueue.size())); }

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

std::shared_ptr<RoutineInfo> Routines::Start(Task task, RoutineNotify notify, const void* sender, float timeOut) {
    auto record = std::make_shared<RoutineInfo>();
    record->SetRoot(std::move(task));
    return Instance().Launch(std::move(record), std::move(notify), sender, timeOut);
}

std::shared_ptr<RoutineInfo> Routines::Start(engine::Enumerator&& task, RoutineNotify notify, const void* sender,
                                             float timeOut) {
    auto record = std::make_shared<RoutineInfo>();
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
    record->lastExecuteTime = now;
    record->timeout = timeOut > 0 ? now + timeOut : 0;
    routineList.Add(record);
    RunDriver(record);
    return record;
}

void Routines::RunDriver(const std::shared_ptr<RoutineInfo>& record) {
    record->driverDone_ = false;
    record->driverValue_ = nullptr;
    auto handle = StartCoroutine(std::static_pointer_cast<engine::IEnumerator>(record));
    if (!record->driverDone_) record->routine = std::move(handle);
}

void Routines::Finish(const std::shared_ptr<RoutineInfo>& record, ENotifyCause cause) {
    record->ended = true;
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

int Routines::routineCount() { return Instance().routineList.count(); }

void Routines::Awake() { instance = this; }

void Routines::Update() {
    elapsedTime = RealTime();
    overTime = false;
    executeAdj = fpsGap > 0 && engine::Time::unscaledDeltaTime() > fpsGap;
}

void Routines::OnDestroy() {
    // Parked records hold their tasks; drop them with the scheduler so nothing outlives it.
    for (int i = 0; i < routineList.count(); ++i) {
        routineList[i]->routine = nullptr;
        routineList[i]->ReleaseTasks();
    }
    if (instance == this) instance = nullptr;
}

void Routines::DumpState(nlohmann::json& out) const {
    out["routineCount"] = routineList.count();
    out["fpsGap"] = fpsGap;
    out["maxCost"] = maxCost;
}

}  // namespace rf
