#pragma once
// The frame loop. One Engine at a time owns the scenes and the run's services and runs one frame per
// Step():
//   time update → fixed update → update (BeforeUpdate hooks, components, AfterUpdate hooks) → routine
//   pass (web transfers, then RoutinePass hooks) → late update → render hooks → end-of-frame pass → pending
//   destroys.
// Frames are counted from 1; what happens before the first Step belongs to frame 0.
//
// Services are built in a declared order and torn down in reverse after the scenes are gone:
//   log → folders → preferences → time → application → screen → tweens, then whatever the owner adds
//   (the client adds its context). Time, Screen, Application, Paths, Preferences, the tween manager
//   and the log keep their static names as accessors onto the running engine's services.
#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/FramePhase.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/RoutineDriver.h"
#include "engine/Services.h"
#include "engine/Settings.h"

namespace rf::engine {

class Component;
class ComponentRegistry;
class GameObject;
class ProgressLine;
class Scene;
class WebClient;

class Engine {
  public:
    using HookId = std::uint64_t;
    using Hook = std::function<void()>;
    // Waits up to the given seconds for something to do (sockets, transfers). The default sleeps on the
    // web transfers' sockets: a paced frame waits out its interval while they move bytes; an unlimited
    // one, when every routine only waits on the network, until a transfer ends or a routine's time
    // comes (at most 1/30 s).
    using IdleWait = std::function<void(double seconds)>;

    // What the owner of a run hands its engine besides the settings.
    struct Options {
        // The run's log sinks (terminal, file); the settings' level filters them. A terminal sink's
        // status line becomes the run's (StatusLine).
        std::vector<std::shared_ptr<LogSink>> logSinks;
        // The real clock source (seconds, any origin); null: the steady system clock.
        std::function<double()> realClock;
    };

    // Becomes the current engine and builds its services: a fresh log, time line, application and
    // screen state, the folders and (when settings name a data folder) the preferences; then opens an
    // empty scene "Main". Throws (with nothing left current) when a service cannot be built.
    explicit Engine(const Settings& settings = Settings{}, Options options = {});
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    // Saves changed preferences and destroys every object (OnDisable/OnDestroy run).
    ~Engine();

    static Engine* Current();
    // The running engine's services; throws std::logic_error when no engine runs.
    static Services& RunServices();
    Services& GetServices() { return services_; }
    const Settings& GetSettings() const { return settings_; }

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
    std::uint64_t FrameCount() const;
    // Seconds per frame: --fps, else the target frame rate, else 1/30 on a fixed clock; 0 = unlimited.
    double FrameInterval() const;

    RoutineDriver& Routines() { return routines_; }
    // The component kinds of this run: the engine's own, and whatever the client registers on top.
    ComponentRegistry& Kinds() { return *kinds_; }
    const ComponentRegistry& Kinds() const { return *kinds_; }
    // The web transfers of this run, polled at the start of every routine pass.
    WebClient& Web();
    // The status line below the terminal's log, or null when the run logs to no terminal sink; it draws
    // nothing unless that sink writes to a terminal (ProgressLine::Active).
    ProgressLine* StatusLine() const { return statusLine_.get(); }

    // Runs hook at phase of every frame, after the hooks added before it. A hook may add or remove
    // hooks; one added during a frame first runs in that phase of the next frame.
    HookId AddHook(EFramePhase phase, Hook hook);
    void RemoveHook(HookId id);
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

    // The running engine. Kept with Current() in a file of its own, so code that only asks whether an
    // engine runs (the archive codec in the authoring tools) links without the frame loop and its
    // web transfers.
    static Engine* current_;

    struct HookEntry {
        HookId id = 0;
        bool removed = false;
        Hook fn;
    };
    using HookList = std::vector<std::shared_ptr<HookEntry>>;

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
    void RunHooks(EFramePhase phase);
    void PruneHooks();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunPollersAndRoutines();
    // Seconds an unlimited frame loop may sleep after this frame: 0 while anything wants the next
    // frame, or no transfer could wake the wait.
    double IdleSeconds() const;

    // First member, so it outlives everything else the engine holds.
    Services services_;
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
    std::array<HookList, FRAME_PHASE_COUNT> hooks_;
    HookId nextHook_ = 1;
    IdleWait idleWait_;
    std::shared_ptr<ProgressLine> statusLine_;
    bool inFrame_ = false;
    bool shuttingDown_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace rf::engine
