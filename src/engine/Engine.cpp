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
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/scenes/ComponentRegistry.h"

namespace rf::engine {
namespace {

Engine* current = nullptr;

// A frame that owes more fixed steps than this gives the rest up instead of falling further behind.
constexpr int MAX_FIXED_STEPS_PER_FRAME = 50;
// Rounds of destroys queued by OnDestroy callbacks that the same frame still carries out.
constexpr int MAX_DESTROY_ROUNDS = 64;

}  // namespace

Engine::Engine(const Settings& settings)
    : settings_(settings), kinds_(std::make_unique<ComponentRegistry>()) {
    if (current) throw std::logic_error("only one Engine may exist at a time");
    // Folders first: a data folder that cannot be made fails the construction with nothing half set up.
    Paths::Configure(settings_.dataPath, settings_.appPath);
    if (settings_.dataPath.empty()) {
        Preferences::Reset();
    } else {
        Preferences::Load(Paths::persistentDataPath());
    }
    Time::Reset(settings_.clock, settings_.fps);
    Application::Reset(settings_.offline);
    Screen::Reset();
    Log::SetFrame(0);
    active_ = std::make_unique<Scene>("Main");
    survivors_ = std::make_unique<Scene>(Scene::SURVIVOR_SCENE_NAME);
    current = this;
}

Engine::~Engine() {
    shuttingDown_ = true;
    for (auto& scene : unloading_) DestroyScene(scene);
    DestroyScene(active_);
    DestroyScene(survivors_);
    RunPendingDestroys();
    // After the scenes, whose components may still reach them while they go; newest first.
    while (!subsystems_.empty()) {
        std::unique_ptr<EngineSubsystem> last = std::move(subsystems_.back().second);
        subsystems_.pop_back();
        last.reset();
    }
    routines_.Clear();
    if (Preferences::IsDirty()) Preferences::Save();
    Time::SetRealClock(nullptr);
    current = nullptr;
}

Engine* Engine::Current() {
    return current;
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

template <typename F, typename... Args>
void Engine::RunHooks(HookList<F>& hooks, const char* what, Args... args) {
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Holding the hook keeps it alive should it remove itself (or others add hooks) while it runs.
        std::shared_ptr<Hook<F>> hook = hooks[i];
        if (hook->removed) continue;
        try {
            hook->fn(args...);
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in ") + what + ": " + e.what());
        } catch (...) {
            Log::Error(std::string("Exception in ") + what + ": unknown exception");
        }
    }
}

void Engine::PruneHooks() {
    auto prune = [](auto& hooks) { std::erase_if(hooks, [](auto& h) { return h->removed; }); };
    prune(pollers_);
    prune(renderHooks_);
    prune(systems_);
    prune(preUpdates_);
}

Engine::HookId Engine::AddPoller(Poller poller) {
    auto hook = std::make_shared<Hook<Poller>>();
    hook->id = nextHook_++;
    hook->fn = std::move(poller);
    pollers_.push_back(hook);
    return hook->id;
}

Engine::HookId Engine::AddRenderHook(RenderHook render) {
    auto hook = std::make_shared<Hook<RenderHook>>();
    hook->id = nextHook_++;
    hook->fn = std::move(render);
    renderHooks_.push_back(hook);
    return hook->id;
}

Engine::HookId Engine::AddSystem(System system) {
    auto hook = std::make_shared<Hook<System>>();
    hook->id = nextHook_++;
    hook->fn = std::move(system);
    systems_.push_back(hook);
    return hook->id;
}

Engine::HookId Engine::AddPreUpdate(System system) {
    auto hook = std::make_shared<Hook<System>>();
    hook->id = nextHook_++;
    hook->fn = std::move(system);
    preUpdates_.push_back(hook);
    return hook->id;
}

void Engine::RemoveHook(HookId id) {
    auto mark = [id](auto& hooks) {
        for (auto& h : hooks)
            if (h->id == id) h->removed = true;
    };
    mark(pollers_);
    mark(renderHooks_);
    mark(systems_);
    mark(preUpdates_);
    if (!inFrame_) PruneHooks();
}

std::uint64_t Engine::frameCount() const {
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
    // Components added from here on (by Start or Update) wait for the next frame.
    const std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && !c->started_) {
            c->started_ = true;
            Component::Invoke(c, "Start", [c] { c->Start(); });
        }
    }
    RunHooks(preUpdates_, "pre-update hook", Time::deltaTime(), Time::unscaledDeltaTime());
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && c->started_) Component::Invoke(c, "Update", [c] { c->Update(); });
    }
    RunHooks(systems_, "system", Time::deltaTime(), Time::unscaledDeltaTime());
}

void Engine::RunPollersAndRoutines() {
    // Transfers that finished are seen by the routines of the same pass.
    RunHooks(pollers_, "poller");
    routines_.RunPass();
}

void Engine::RunLateUpdate() {
    const std::size_t count = registry_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = registry_[i];
        if (c && c->live_ && c->started_) Component::Invoke(c, "LateUpdate", [c] { c->LateUpdate(); });
    }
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
    RunHooks(renderHooks_, "render hook");
    routines_.RunEndOfFramePass();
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

void Engine::Run() {
    const bool paced = Time::clockMode() == EClockMode::Real;
    double deadline = Time::realtimeSinceStartup();
    for (;;) {
        if (Application::IsQuitRequested()) break;
        if (settings_.frames > 0 && Time::frameCount() >= settings_.frames) break;
        if (settings_.seconds > 0 && Time::unscaledTime() + 1e-9 >= settings_.seconds) break;
        Step();
        if (!paced) continue;
        double interval = FrameInterval();
        double now = Time::realtimeSinceStartup();
        if (interval <= 0) {
            deadline = now;
            continue;
        }
        deadline += interval;
        if (deadline > now) {
            double wait = deadline - now;
            if (idleWait_) {
                idleWait_(wait);
            } else {
                std::this_thread::sleep_for(std::chrono::duration<double>(wait));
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
