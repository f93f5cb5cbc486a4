#pragma once
// The UI toolkit's per-run state and its place in the frame: the canvases, selectables and event
// systems that are live, the ray cast cache and its version, the layout queue, and the two frame hooks
// (the event pass before component updates, the layout pass after them). One of the engine's
// services, made on first use; this file is the only place the toolkit hooks the frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Engine.h"

namespace rf::engine {

class Canvas;
class EventSystem;
class GameObject;
class LayoutRebuilder;
class Selectable;
class Transform;
class UIRaycaster;

class UIRuntime final {
  public:
    // Copies an object tree for the toolkit (dropdown lists); the scene layer may install its own.
    using Instantiator = std::function<GameObject*(const GameObject* original, Transform* parent)>;
    // Called at the start of every event pass with the current event system, to queue that frame's input.
    using InputFeeder = std::function<void(EventSystem&)>;

    UIRuntime();
    UIRuntime(const UIRuntime&) = delete;
    UIRuntime& operator=(const UIRuntime&) = delete;
    ~UIRuntime();

    // The current engine's runtime; Get makes it on first use (and throws without an engine), Find
    // does not make one.
    static UIRuntime& Get();
    static UIRuntime* Find();

    // Anything that changes what a ray cast sees (a rectangle, an activation, a sort order, a raycast
    // flag) bumps the version; the ray cast cache rebuilds when it differs.
    void Invalidate() { ++version_; }
    // The same on the current engine's runtime, if there is one.
    static void InvalidateCurrent() {
        if (UIRuntime* ui = Find()) ui->Invalidate();
    }
    std::uint64_t version() const { return version_; }

    UIRaycaster& Raycaster() { return *raycaster_; }
    LayoutRebuilder& Layout() { return *layout_; }

    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);
    const std::vector<Canvas*>& Canvases() const { return canvases_; }

    void AddSelectable(Selectable* selectable);
    void RemoveSelectable(Selectable* selectable);
    const std::vector<Selectable*>& Selectables() const { return selectables_; }

    void AddEventSystem(EventSystem* system);
    void RemoveEventSystem(EventSystem* system);
    // The first enabled event system, as enabled order goes; null when there is none.
    EventSystem* CurrentEventSystem() const {
        return eventSystems_.empty() ? nullptr : eventSystems_.front();
    }

    void SetInstantiator(Instantiator instantiator) { instantiator_ = std::move(instantiator); }
    GameObject* Instantiate(const GameObject* original, Transform* parent);

    std::uint64_t AddInputFeeder(InputFeeder feeder);
    void RemoveInputFeeder(std::uint64_t id);

    // The frame's two passes, public for tests and tools that drive them by hand.
    void RunEventPass();
    void RunLayoutPass();

  private:
    // Root canvases follow the screen size; a change re-lays them.
    void SyncScreen();

    Engine& engine_;
    std::uint64_t version_ = 1;
    std::unique_ptr<UIRaycaster> raycaster_;
    std::unique_ptr<LayoutRebuilder> layout_;
    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<EventSystem*> eventSystems_;
    Instantiator instantiator_;
    std::vector<std::pair<std::uint64_t, InputFeeder>> feeders_;
    std::uint64_t nextFeeder_ = 1;
    Engine::HookId eventHook_ = 0;
    Engine::HookId layoutHook_ = 0;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
};

}  // namespace rf::engine
