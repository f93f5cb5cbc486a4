#pragma once
// What every UI event carries: the event system that sends it and whether a handler used it up.
namespace rf::engine {

class EventSystem;
class GameObject;

class BaseEventData {
  public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem_(system) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem() const { return eventSystem_; }
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    // The event system's selected object (null without one).
    GameObject* selectedObject() const;
    void SetSelectedObject(GameObject* object);

  private:
    EventSystem* eventSystem_;
    bool used_ = false;
};

}  // namespace rf::engine
