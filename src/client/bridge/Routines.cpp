#include "client/bridge/Routines.h"

#include <memory_resource>
#include <nlohmann/json.hpp>
#include <utility>

#include "client/context/ClientContext.h"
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

// ---- the scheduler's two engine routines ----

class RoutinePump final : public engine::IEnumerator {
  public:
    RoutinePump(Routines& owner, bool endOfFrame) : owner_(owner), endOfFrame_(endOfFrame) {
        if (endOfFrame) value_.kind = engine::EYield::EndOfFrame;
    }
    bool MoveNext() override {
        if (started_) {
            if (endOfFrame_) {
                owner_.RunEndOfFramePass();
            } else {
                owner_.RunPass();
            }
        }
        started_ = true;
        return true;
    }
    engine::YieldValue& Current() override { return value_; }

  private:
    Routines& owner_;
    bool endOfFrame_;
    bool started_ = false;
    engine::YieldValue value_;
};

Routines::Waiting* Routines::EntryOf(const RoutineInfo& record) {
    if (!instance || record.waitSlot_ < 0) return nullptr;
    auto slot = static_cast<std::size_t>(record.waitSlot_);
    if (slot >= instance->waiting_.size()) return nullptr;
    Waiting& w = instance->waiting_[slot];
    return w.record == &record ? &w : nullptr;
}

void Routines::Place(RoutineInfo* record) {
    const engine::YieldValue& current = record->Current();
    if (current.kind == engine::EYield::EndOfFrame) {
        record->waitSlot_ = -1;
        endOfFrame_.push_back(record->self_.lock());
        return;
    }
    record->waitSlot_ = static_cast<int>(waiting_.size());
    Waiting& w = waiting_.emplace_back();
    w.Set(current, engine::Time::frameCount());
    w.handle = record->PlainHandle();
    w.record = record;
    w.lastRun = record->lastExecuteTime_;
}

void Routines::RunPass() {
    const auto times = engine::RoutineWait::PassTimes::Current(engine::Time::frameCount());
    const float gameNow = GameTime();
    // With a time budget every step takes the full path, which knows about postponing.
    const bool direct = !executeAdj;
    const std::size_t count = waiting_.size();
    std::size_t write = 0;
    for (std::size_t i = 0; i < count; ++i) {
        Waiting* w = &waiting_[i];
        if (w->ReadyInPass(times)) {
            RoutineInfo* record = w->record;
            bool goesOn;
            if (engine::Enumerator::Handle h = w->handle; h && direct) {
                // The common case, kept inline and off the record: a plain coroutine task.
                h.resume();
                // The step may have started tasks and so moved the list: find the entry again.
                w = &waiting_[i];
                auto& promise = h.promise();
                if (promise.current.kind == engine::EYield::Frame && !promise.error && !h.done()) [[likely]] {
                    w->lastRun = gameNow;
                    w->readyFrame = times.frame + 1;
                    w->wait = engine::EWait::Frame;
                    goto keep;
                }
                goesOn = record->FinishResumedStep(gameNow);
            } else {
                goesOn = record->MoveNext();
            }
            w = &waiting_[i];  // the step may have placed new records
            if (!goesOn) {
                w->record = nullptr;  // ended or parked (the record may be gone: do not touch it)
            } else if (record->Current().kind == engine::EYield::Frame) {
                w->wait = engine::EWait::Frame;
                w->readyFrame = times.frame + 1;
                w->handle = record->PlainHandle();
                w->lastRun = record->lastExecuteTime_;
            } else {
                // Another kind of wait, maybe at the end of the frame: place it again.
                w->record = nullptr;
                Place(record);
                w = &waiting_[i];
            }
        }
    keep:
        if (!w->record) continue;
        if (write != i) {
            waiting_[write] = *w;
            waiting_[write].record->waitSlot_ = static_cast<int>(write);
        }
        ++write;
    }
    // Records placed during the pass are first looked at by the next one.
    for (std::size_t i = count; i < waiting_.size(); ++i) {
        if (!waiting_[i].record) continue;
        if (write != i) {
            waiting_[write] = waiting_[i];
            waiting_[write].record->waitSlot_ = static_cast<int>(write);
        }
        ++write;
    }
    waiting_.resize(write);
}

void Routines::RunEndOfFramePass() {
    // Records that wait for the end of frame again during this pass wait for the next frame's.
    endOfFrameRunning_.swap(endOfFrame_);
    for (auto& record : endOfFrameRunning_) {
        if (record->MoveNext()) Place(record.get());
    }
    endOfFrameRunning_.clear();
}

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
    if (!record->MoveNext()) return;  // ended or parked in its first step
    record->routine = pass_;
    Place(record.get());
}

void Routines::Finish(const std::shared_ptr<RoutineInfo>& record, ENotifyCause cause) {
    record->ended = true;
    if (Waiting* w = EntryOf(*record)) {
        // Keep the entry's time for the callback, then let the pass drop the entry.
        record->lastExecuteTime_ = std::max(record->lastExecuteTime_, w->lastRun);
        w->handle = {};
    }
    record->waitSlot_ = -1;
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
    pass_ = StartCoroutine(std::make_shared<RoutinePump>(*this, false));
    endOfFramePass_ = StartCoroutine(std::make_shared<RoutinePump>(*this, true));
}

void Routines::Update() {
    elapsedTime = RealTime();
    overTime = false;
    executeAdj = fpsGap > 0 && engine::Time::unscaledDeltaTime() > fpsGap;
}

void Routines::OnDestroy() {
    // Parked records hold their tasks; drop them with the scheduler so nothing outlives it.
    for (auto& w : waiting_)
        if (w.record) w.record->waitSlot_ = -1;
    waiting_.clear();
    endOfFrame_.clear();
    for (int i = 0; i < routineList.count(); ++i) {
        routineList[i]->routine = nullptr;
        routineList[i]->ReleaseTasks();
    }
    if (instance == this) instance = nullptr;
}

}  // namespace rf
