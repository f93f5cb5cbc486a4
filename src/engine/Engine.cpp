#include "engine/Engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "engine/Application.h"
#include "engine/AtomicFile.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/LogService.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/ProgressLine.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/WebClient.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/tween/TweenManager.h"

namespace rf::engine {
namespace {

// A frame that owes more fixed steps than this gives the rest up instead of falling further behind.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 50;
// Rounds of destroys queued by OnDestroy callbacks that the same frame still carries out.
constexpr int MAX_DESTROY_ROUNDS = 64;
// The longest an unlimited frame loop sleeps on transfers before it steps a frame anyway, so
// components that poll (and signals, socket reads) are still seen a few dozen times a second.
constexpr double IDLE_WAIT_LIMIT = 1.0 / 30.0;

}  // namespace

Engine::Engine(const Settings& settings, Options options)
    : settings_(settings), kinds_(std::make_unique<ComponentRegistry>()) {
    if (current_) throw std::logic_error("only one Engine may exist at a time");
    current_ = this;
    try {
        // The declared build order; the services go in reverse when the engine does.
        auto& log = services_.Add<LogService>();
        log.SetLevel(settings_.logLevel);
        for (auto& sink : options.logSinks) {
            if (auto* terminal = dynamic_cast<TerminalLogSink*>(sink.get()))
                statusLine_ = terminal->StatusLine();
            log.AddSink(std::move(sink));
        }
        Paths::Install(services_, settings_.dataPath, settings_.appPath);
        Preferences::Install(services_, Paths::persistentDataPath());
        Time::Install(services_, settings_.clock, settings_.fps, std::move(options.realClock));
        Application::Install(services_, settings_.offline, settings_.urlOpener);
        services_.Add<WebClient>(
            WebSettings{settings_.caFile, settings_.connectTimeout, settings_.stallTimeout});
        Screen::Install(services_);
        services_.Add<TweenManager>();
        AddHook(EFramePhase::AfterUpdate,
                [] { TweenManager::Instance().Update(Time::deltaTime(), Time::unscaledDeltaTime()); });
    } catch (...) {
        services_.Clear();
        current_ = nullptr;
        throw;
    }
    active_ = std::make_unique<Scene>("Main");
    survivors_ = std::make_unique<Scene>(Scene::SURVIVOR_SCENE_NAME);
}

Engine::~Engine() {
    shuttingDown_ = true;
    for (auto& scene : unloading_) DestroyScene(scene);
    DestroyScene(active_);
    DestroyScene(survivors_);
    RunPendingDestroys();
    routines_.Clear();
    for (auto& hooks : hooks_) hooks.clear();
    if (Preferences::IsDirty()) Preferences::Save();
    // The run's status line goes with it; what is logged after the run needs no room below it.
    if (statusLine_) statusLine_->Clear();
    // The owner's services first (the client's context), the engine's own last: the log goes last.
    services_.Clear();
    current_ = nullptr;
}

std::vector<Scene*> Engine::LoadedScenes() const {
    std::vector<Scene*> scenes;
    if (active_) scenes.push_back(active_.get());
    if (survivors_) scenes.push_back(survivors_.get());
    return scenes;
}

Scene& Engine::LoadScene(const std::string& name) {
    std::unique_ptr<Scene> old = std::move(active_);
    active_ = std::make_unique<Scene>(name);
    old->loaded_ = false;
    if (inFrame_) {
        // Whoever asked may be an object of the old scene: its objects go with the frame's destroys.
        for (GameObject* root : old->GetRootGameObjects()) GameObject::Destroy(root);
        unloading_.push_back(std::move(old));
    } else {
        DestroyScene(old);
    }
    return *active_;
}

void Engine::DestroyScene(std::unique_ptr<Scene>& scene) {
    if (!scene) return;
    while (!scene->roots_.empty()) {
        std::size_t before = scene->roots_.size();
        GameObject::DestroyNow(scene->roots_.front().get());
        // An object caught half-destroyed (destroying itself from a callback) is freed without callbacks.
        if (scene->roots_.size() == before) scene->roots_.erase(scene->roots_.begin());
    }
    scene.reset();
}

void Engine::Register(Component* component) {
    component->registryIndex_ = registry_.size();
    component->registered_ = true;
    registry_.push_back(component);
}

void Engine::Unregister(Component* component) {
    if (!component->registered_) return;
    component->registered_ = false;
    std::size_t index = component->registryIndex_;
    if (index < registry_.size() && registry_[index] == component) {
        registry_[index] = nullptr;
        ++registryHoles_;
    }
}

void Engine::CompactRegistry() {
    if (registryHoles_ == 0) return;
    std::size_t write = 0;
    for (std::size_t i = 0; i < registry_.size(); ++i) {
        Component* c = registry_[i];
        if (!c) continue;
        c->registryIndex_ = write;
        registry_[write++] = c;
    }
    registry_.resize(write);
    registryHoles_ = 0;
}

void Engine::QueueDestroy(GameObject* object) {
    if (!inFrame_ && shuttingDown_) {
        GameObject::DestroyNow(object);
        return;
    }
    pendingObjects_.emplace_back(object);
}

void Engine::QueueDestroy(Component* component) {
    if (!inFrame_ && shuttingDown_) {
        GameObject::DestroyImmediate(component);
        return;
    }
    pendingComponents_.emplace_back(component);
}

void Engine::RunPendingDestroys() {
    for (int round = 0; round < MAX_DESTROY_ROUNDS; ++round) {
        if (pendingObjects_.empty() && pendingComponents_.empty()) break;
        auto components = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& ref : components)
            if (Component* c = ref.Get()) GameObject::DestroyImmediate(c);
        auto objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& ref : objects)
            if (GameObject* g = ref.Get()) GameObject::DestroyNow(g);
    }
    for (auto& scene : unloading_) DestroyScene(scene);
    unloading_.clear();
    CompactRegistry();
}

template <typename F>
void Engine::ForEachAwoken(const char* callback, F&& fn) {
    const std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->awoken_ && !c->destroying_) Component::Invoke(c, callback, [&] { fn(c); });
    }
}

namespace {
const char* PhaseName(EFramePhase phase) {
    switch (phase) {
        case EFramePhase::BeforeUpdate:
            return "before-update hook";
        case EFramePhase::AfterUpdate:
            return "after-update hook";
        case EFramePhase::RoutinePass:
            return "routine-pass hook";
        case EFramePhase::LateUpdate:
            return "late-update hook";
        case EFramePhase::Render:
            return "render hook";
        case EFramePhase::EndOfFrame:
            return "end-of-frame hook";
    }
    return "hook";
}
}  // namespace

void Engine::RunHooks(EFramePhase phase) {
    HookList& hooks = hooks_[static_cast<std::size_t>(phase)];
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Holding the hook keeps it alive should it remove itself (or others add hooks) while it runs.
        std::shared_ptr<HookEntry> hook = hooks[i];
        if (hook->removed) continue;
        try {
            hook->fn();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in ") + PhaseName(phase) + ": " + e.what());
        } catch (...) {
            Log::Error(std::string("Exception in ") + PhaseName(phase) + ": unknown exception");
        }
    }
}

void Engine::PruneHooks() {
    for (auto& hooks : hooks_) std::erase_if(hooks, [](auto& h) { return h->removed; });
}

WebClient& Engine::Web() {
    return services_.Get<WebClient>();
}

Engine::HookId Engine::AddHook(EFramePhase phase, Hook fn) {
    auto hook = std::make_shared<HookEntry>();
    hook->id = nextHook_++;
    hook->fn = std::move(fn);
    hooks_[static_cast<std::size_t>(phase)].push_back(hook);
    return hook->id;
}

void Engine::RemoveHook(HookId id) {
    for (auto& hooks : hooks_)
        for (auto& h : hooks)
            if (h->id == id) h->removed = true;
    if (!inFrame_) PruneHooks();
}

std::uint64_t Engine::FrameCount() const {
    return Time::frameCount();
}

double Engine::FrameInterval() const {
    return Time::FrameInterval();
}

void Engine::RunFixedUpdate() {
    int steps = 0;
    while (Time::NextFixedStep()) {
        Time::SetInFixedStep(true);
        const std::size_t count = registry_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = registry_[i];
            if (c && c->live_ && c->started_) Component::Invoke(c, "FixedUpdate", [c] { c->FixedUpdate(); });
        }
        Time::SetInFixedStep(false);
        if (++steps >= MAX_FIXED_STEPS_PER_FRAME) {
            Time::SkipFixedSteps();
            break;
        }
    }
}

void Engine::RunUpdate() {
    RunHooks(EFramePhase::BeforeUpdate);
    // Components added from here on (by Start or Update) wait for the next frame.
    const std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            Component::Invoke(c, "Start", [c] { c->Start(); });
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && c->started_) Component::Invoke(c, "Update", [c] { c->Update(); });
    }
    RunHooks(EFramePhase::AfterUpdate);
}

void Engine::RunPollersAndRoutines() {
    // Transfers that finished are seen by the routines of the same pass.
    Web().Poll();
    RunHooks(EFramePhase::RoutinePass);
    routines_.RunPass();
}

void Engine::RunLateUpdate() {
    const std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && c->started_) Component::Invoke(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
    RunHooks(EFramePhase::LateUpdate);
}

void Engine::Step() {
    if (inFrame_) {
        Log::Error("Engine::Step called from inside a frame");
        return;
    }
    inFrame_ = true;
    Time::BeginFrame();
    const std::uint64_t frame = Time::frameCount();
    Log::SetFrame(frame);
    routines_.SetFrame(frame);
    RunFixedUpdate();
    RunUpdate();
    RunPollersAndRoutines();
    RunLateUpdate();
    RunHooks(EFramePhase::Render);
    routines_.RunEndOfFramePass();
    RunHooks(EFramePhase::EndOfFrame);
    RunPendingDestroys();
    PruneHooks();
    inFrame_ = false;
}

void Engine::RunRoutinePass() {
    if (inFrame_) return;
    inFrame_ = true;
    Time::BeginFrame();
    const std::uint64_t frame = Time::frameCount();
    Log::SetFrame(frame);
    routines_.SetFrame(frame);
    RunPollersAndRoutines();
    inFrame_ = false;
}

double Engine::IdleSeconds() const {
    // Only transfers can wake an idle wait early; without them unlimited frames run as asked.
    if (services_.Get<WebClient>().ActiveCount() == 0) return 0;
    const double due = routines_.SecondsUntilDue(Time::realtimeSinceStartup(), Time::unscaledTime());
    return std::min(due, IDLE_WAIT_LIMIT);
}

void Engine::Run() {
    const bool paced = Time::clockMode() == EClockMode::Real;
    double deadline = Time::realtimeSinceStartup();
    for (;;) {
        if (Application::IsQuitRequested()) break;
        if (settings_.frames > 0 && Time::frameCount() >= settings_.frames) break;
        if (settings_.seconds > 0 && Time::unscaledTime() + 1e-9 >= settings_.seconds) break;
        Step();
        // A fixed clock never sleeps: its runs are the same however fast the machine is.
        if (!paced) continue;
        double interval = FrameInterval();
        double now = Time::realtimeSinceStartup();
        if (interval <= 0) {
            deadline = now;
            // Unlimited frames, but while every routine only waits on the network there is nothing to
            // step: sleep on the transfers' sockets until one ends or a routine's time comes.
            double idle = IdleSeconds();
            if (idle <= 0) continue;
            if (idleWait_) {
                idleWait_(idle);
            } else {
                Web().Wait(idle);
            }
            continue;
        }
        deadline += interval;
        if (deadline > now) {
            double wait = deadline - now;
            if (idleWait_) {
                idleWait_(wait);
            } else {
                // The transfers keep moving while the frame waits; the next frame still starts on time.
                Web().Idle(wait);
            }
        } else if (now - deadline > interval) {
            // Far behind (a long blocking call): start pacing afresh instead of rushing to catch up.
            deadline = now;
        }
    }
    SendQuit();
}

void Engine::SetFocus(bool focus) {
    Application::SetFocusState(focus);
    ForEachAwoken("OnApplicationFocus", [focus](Component* c) { c->OnApplicationFocus(focus); });
}

void Engine::SetPause(bool pause) {
    Application::SetPauseState(pause);
    ForEachAwoken("OnApplicationPause", [pause](Component* c) { c->OnApplicationPause(pause); });
}

void Engine::SendQuit() {
    ForEachAwoken("OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
}

void Engine::DumpScenes(nlohmann::json& out) const {
    out = nlohmann::json::object();
    out["frame"] = Time::frameCount();
    nlohmann::json scenes = nlohmann::json::array();
    for (Scene* scene : LoadedScenes()) {
        nlohmann::json objects = nlohmann::json::array();
        for (GameObject* root : scene->GetRootGameObjects()) {
            nlohmann::json node;
            root->Dump(node);
            objects.push_back(std::move(node));
        }
        scenes.push_back({{"name", scene->name()}, {"objects", std::move(objects)}});
    }
    out["scenes"] = std::move(scenes);
}

void Engine::DumpScenes(const std::filesystem::path& path) const {
    nlohmann::json dump;
    DumpScenes(dump);
    WriteFileAtomic(path, dump.dump(2) + "\n");
}

}  // namespace rf::engine
