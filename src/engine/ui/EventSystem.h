#pragma once
// The UI's input hub: it holds the selected object, owns the pointer input module and runs the event
// pass each frame (in the update phase, before component updates). Input is handed in through the
// plain calls below (a window, the headless input script or a test) and queued; the pass delivers it
// in order, then sends update-selected to the selected object.
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RaycastResult.h"

namespace rf::engine {

class PointerInputModule;

class EventSystem : public Behaviour {
  public:
    static constexpr int DEFAULT_DRAG_THRESHOLD = 10;

    EventSystem();
    ~EventSystem() override;
    const char* KindName() const override { return "EventSystem"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    // The current engine's event system (the first enabled one), or null.
    static EventSystem* current();

    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    // Deselects the old object and selects the new one (each told through its handlers); a call made
    // from inside a select or deselect handler is refused and logged.
    void SetSelectedGameObject(GameObject* object, BaseEventData* data = nullptr);
    GameObject* firstSelectedGameObject() const { return firstSelected_.Get(); }
    void SetFirstSelectedGameObject(GameObject* object) { firstSelected_ = Ref<GameObject>(object); }
    bool alreadySelecting() const { return selecting_; }
    bool sendNavigationEvents() const { return sendNavigationEvents_; }
    void SetSendNavigationEvents(bool value) { sendNavigationEvents_ = value; }
    int pixelDragThreshold() const { return dragThreshold_; }
    void SetPixelDragThreshold(int value) { dragThreshold_ = value < 0 ? 0 : value; }

    // Every graphic under a screen point, front first.
    void RaycastAll(Vector2 screen, std::vector<RaycastResult>& out) const;
    // Whether the pointer is over a UI object now.
    bool IsPointerOverGameObject() const;

    // Input, queued for the next event pass (or the current one, when called from an input feeder).
    // Screen pixels, y up; scroll in lines (positive up); text in UTF-8.
    void PointerMove(Vector2 screen);
    void PointerDown(Vector2 screen, EPointerButton button = EPointerButton::Left);
    void PointerUp(Vector2 screen, EPointerButton button = EPointerButton::Left);
    void Scroll(Vector2 screen, float lines);
    void Key(EKey key);
    void TypeText(std::string utf8);

    // One event pass: the queued input in order, then update-selected.
    void Process();
    PointerInputModule& inputModule() { return *input_; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    std::unique_ptr<PointerInputModule> input_;
    Ref<GameObject> selected_;
    Ref<GameObject> firstSelected_;
    bool selecting_ = false;
    bool sendNavigationEvents_ = true;
    int dragThreshold_ = DEFAULT_DRAG_THRESHOLD;
};

}  // namespace rf::engine
