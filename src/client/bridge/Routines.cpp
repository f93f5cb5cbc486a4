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

// The engine-side driver of one record: each engine step runs one scheduler step of the task.
class RoutineDriver final : public engine::IEnumerator {
public:
    RoutineDriver(std::shared_ptr<RoutineInfo> record, Routines& owner) : record_(std::move(record)), owner_(owner) {}

    bool MoveNext() override {
        RoutineInfo& r = *record_;
        if (finished_) return false;
        if (r.stopped) return End(ENotifyCause::Break);
        if (r.timeout > 0 && GameTime() > r.timeout) return End(ENotifyCause::TimeOut);

        if (owner_.executeAdj && !owner_.overTime &&
            RealTime() - owner_.elapsedTime > owner_.maxCost) {
            owner_.overTime = true;
        }
        if (owner_.overTime) {
            if (r.delay >= Routines::MAX_DELAY_TIMES) {
                r.delay = 0;
            } else if (r.delay == 0) {
                r.delay = 1;
                return WaitFrame();
            } else if (owner_.DrawDelay() > r.delay) {
                ++r.delay;
                return WaitFrame();
            }
        }

        ExecuteResult result = r.Step();
        switch (result.executeState) {
            case EExecuteState::Continue:
                current_ = result.current ? result.current : &none_;
                return true;
            case EExecuteState::Pending: {
                auto event = std::static_pointer_cast<RoutineEvent>(result.current->object);
                finished_ = true;
                r.routine = nullptr;
                event->Pending(record_);
                return false;
            }
            case EExecuteState::Break:
                return End(ENotifyCause::Ok);
            case EExecuteState::Error:
            default:
                return End(ENotifyCause::Error);
        }
    }

    engine::YieldValue& Current() override { return *current_; }
    bool Finished() const { return finished_; }

private:
    bool WaitFrame() {
        current_ = &none_;
        return true;
    }
    bool End(ENotifyCause cause) {
        finished_ = true;
        owner_.Finish(record_, cause);
        return false;
    }

    std::shared_ptr<RoutineInfo> record_;
    Routines& owner_;
    engine::YieldValue none_;
    engine::YieldValue* current_ = &none_;
    bool finished_ = false;
};

}  // namespace

float RoutineInfo::elapsedTime() const { return ended ? 0.0f : GameTime() - startTime; }
float RoutineInfo::PendingTime() const { return ended ? 0.0f : GameTime() - lastExecuteTime; }

ExecuteResult RoutineInfo::Step() {
    lastExecuteTime = GameTime();
    if (!currentEnumerator) {
        if (enumeratorStack.empty()) return {nullptr, EExecuteState::Break};
        currentEnumerator = std::move(enumeratorStack.back());
        enumeratorStack.pop_back();
        if (!currentEnumerator) return {nullptr, EExecuteState::Break};
    }
    bool hasNext;
    try {
        hasNext = currentEnumerator->MoveNext();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Routine error: ") + e.what());
        errorMessage = e.what();
        currentEnumerator = nullptr;
        return {nullptr, EExecuteState::Error};
    } catch (...) {
        engine::Log::Error("Routine error: unknown exception");
        errorMessage = "unknown exception";
        currentEnumerator = nullptr;
        return {nullptr, EExecuteState::Error};
    }
    if (!hasNext) {
        currentEnumerator = nullptr;
        return {nullptr, enumeratorStack.empty() ? EExecuteState::Break : EExecuteState::Continue};
    }
    engine::YieldValue& v = currentEnumerator->Current();
    switch (v.kind) {
        case engine::EYield::Object:
            if (dynamic_cast<RoutineEvent*>(v.object.get())) return {&v, EExecuteState::Pending};
            return {&v, EExecuteState::Continue};
        case engine::EYield::Nested: {
            auto nested = std::move(v.nested);
            v.Reset();
            enumeratorStack.push_back(std::move(currentEnumerator));
            currentEnumerator = std::move(nested);
            return {nullptr, EExecuteState::Continue};
        }
        default:
            return {&v, EExecuteState::Continue};
    }
}

void RoutineEvent::Continue(int count) {
    int n = std::min<int>(count, static_cast<int>(pendingQueue.size()));
    for (int i = 0; i < n; ++i) {
        auto record = std::move(pendingQueue.front());
        pendingQueue.pop_front();
        Routines::Instance().RunDriver(record);
    }
}

void RoutineEvent::ContinueAll() { Continue(static_cast<int>(pendingQueue.size())); }

Routines& Routines::Instance() {
    if (!instance) {
        auto* object = engine::GameObject::Create("Routines");
        engine::GameObject::DontDestroyOnLoad(object);
        object->AddComponent<Routines>();
    }
    return *instance;
}

std::shared_ptr<RoutineInfo> Routines::Start(Task task, RoutineNotify notify, const void* sender, float timeOut) {
    Routines& self = Instance();
    auto record = std::make_shared<RoutineInfo>();
    record->currentEnumerator = std::move(task);
    record->sender = sender;
    record->notifyHandler = std::move(notify);
    float now = GameTime();
    record->startTime = now;
    record->lastExecuteTime = now;
    record->timeout = timeOut > 0 ? now + timeOut : 0;
    self.routineList.Add(record);
    self.RunDriver(record);
    return record;
}

void Routines::RunDriver(const std::shared_ptr<RoutineInfo>& record) {
    auto driver = std::make_shared<RoutineDriver>(record, *this);
    auto handle = StartCoroutine(driver);
    if (!driver->Finished()) record->routine = std::move(handle);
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
    if (instance == this) instance = nullptr;
}

void Routines::DumpState(nlohmann::json& out) const {
    out["routineCount"] = routineList.count();
    out["fpsGap"] = fpsGap;
    out["maxCost"] = maxCost;
}

}  // namespace rf
