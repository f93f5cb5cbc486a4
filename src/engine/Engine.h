#pragma once
// The frame loop. One Engine at a time owns the scenes and runs one frame per Step():
//   time update → fixed update → update (starts, pre-update hooks, components, then systems)
//   → routine pass (pollers first)
//   → late update → render hooks → end-of-frame pass → pending destroys.
// Frames are counted from 1; what happens before the first Step belongs to frame 0.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/EngineSubsystem.h"
#include "engine/Object.h"
#include "engine/RoutineDriver.h"
#include "engine/Settings.h"

namespace rf::engine {

class Component;
class ComponentRegistry;
class GameObject;
class Scene;

class Engine {
  public:
    using HookId = std::uint64_t;
    using Poller = std::function<void()>;
    using RenderHook = std::function<void()>;
    using System = std::function<void(float dt, float unscaledDt)>;
    // Waits up to the given seconds for something to do (sockets, transfers); the default sleeps.
    using IdleWait = std::function<void(double seconds)>;

    // Becomes the current engine: resets time, application and screen state, configures the folders
    // and loads the preferences when settings name a data folder, and opens an empty scene "Main".
    explicit Engine(const Settings& settings = Settings{});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Saves changed preferences and destroys every object (OnDisable/OnDestroy run).
    ~Engine();

    static Engine* Current();
    const Settings& settings() const { return settings_; }

    // Scenes. LoadScene makes a new active scene; the objects of the old one are destroyed at the end
    // of this frame (at once outside a frame). The survivor scene is never replaced.
    Scene& LoadScene(const std::string& name);
    Scene& ActiveScene() const { return *active_; }
    Scene& SurvivorScene() const { return *survivors_; }
    // The active scene first, then the survivor scene.
    std::vector<Scene*> LoadedScenes() const;

    void Step();
    // Steps until Application::Quit(), or the --frames / --seconds limit; paces a real clock to the
    // frame interval. Then sends OnApplicationQuit to every component.
    void Run();
    // Starts a frame that runs nothing but the pollers and the routine pass (benchmarks).
    void RunRoutinePass();
    bool InFrame() const { return inFrame_; }
    std::uint64_t frameCount() const;
    // Seconds per frame: --fps, else the target frame rate, else 1/30 on a fixed clock; 0 = unlimited.
    double FrameInterval() const;

    RoutineDriver& Routines() { return routines_; }
    // The component kinds of this run: the engine's own, and whatever the client registers on top.
    ComponentRegistry& Kinds() { return *kinds_; }
    const ComponentRegistry& Kinds() const { return *kinds_; }

    HookId AddPoller(Poller poller);
    HookId AddRenderHook(RenderHook hook);
    HookId AddSystem(System system);
    // Runs in the update phase after the frame's Start calls and before any component update (the UI
    // event pass, so that what a handler does is seen by the same frame's scripts).
    HookId AddPreUpdate(System system);
    void RemoveHook(HookId id);

    // The engine's one T (an EngineSubsystem made from Engine&), made on first use.
    template <typename T>
    T& Subsystem() {
        if (T* found = FindSubsystem<T>()) return *found;
        auto made = std::make_unique<T>(*this);
        T* raw = made.get();
        subsystems_.emplace_back(&typeid(T), std::move(made));
        return *raw;
    }
    // Null when none was made (or they are being torn down).
    template <typename T>
    T* FindSubsystem() const {
        for (auto& [type, subsystem] : subsystems_)
            if (*type == typeid(T)) return static_cast<T*>(subsystem.get());
        return nullptr;
    }
    void SetIdleWait(IdleWait wait) { idleWait_ = std::move(wait); }

    // Application events, to every component.
    void SetFocus(bool focus);
    void SetPause(bool pause);
    void SendQuit();

    // {"frame": n, "scenes": [{"name": ..., "objects": [...]}]}
    void DumpScenes(nlohmann::json& out) const;
    // Writes the dump whole through an atomic replace; throws std::system_error on failure.
    void DumpScenes(const std::filesystem::path& path) const;

  private:
    friend class GameObject;
    friend class Component;
    friend class Scene;

    template <typename F>
    struct Hook {
        HookId id = 0;
        bool removed = false;
        F fn;
    };
    template <typename F>
    using HookList = std::vector<std::shared_ptr<Hook<F>>>;

    void Register(Component* component);
    void Unregister(Component* component);
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    void RunPendingDestroys();
    void CompactRegistry();
    void DestroyScene(std::unique_ptr<Scene>& scene);
    // Every awoken component, in order of addition, through the guarded callback runner.
    template <typename F>
    void ForEachAwoken(const char* callback, F&& fn);
    template <typename F, typename... Args>
    void RunHooks(HookList<F>& hooks, const char* what, Args... args);
    void PruneHooks();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunPollersAndRoutines();

    Settings settings_;
    std::unique_ptr<ComponentRegistry> kinds_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> survivors_;
    std::vector<std::unique_ptr<Scene>> unloading_;
    RoutineDriver routines_;
    // Every live component in order of addition; destroyed slots are null until compacted.
    std::vector<Component*> registry_;
    std::size_t registryHoles_ = 0;
    std::vector<Ref<GameObject>> pendingObjects_;
    std::vector<Ref<Component>> pendingComponents_;
    HookList<Poller> pollers_;
    HookList<RenderHook> renderHooks_;
    HookList<System> systems_;
    HookList<System> preUpdates_;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<EngineSubsystem>>> subsystems_;
    HookId nextHook_ = 1;
    IdleWait idleWait_;
    bool inFrame_ = false;
    bool shuttingDown_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace rf::engine
