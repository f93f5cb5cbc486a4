#pragma once
// Turns queued pointer, key and text input into UI events. For the pointer: a move casts a ray and
// sends exit / enter along the hierarchy as the object under it changes; a press selects, sends
// pointer-down up the hierarchy from the hit, remembers what took it and what would drag, and sends
// initialize-potential-drag; moving while pressed begins a drag once past the drag threshold and then
// drags; a release sends pointer-up to what was pressed, a click only when released over it, a drop to
// the object under the pointer and end-drag to what was dragged. Keys move, submit and cancel through
// the selected object, unless the selected object is a text field that takes them.
#include <array>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/AxisEventData.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace rf::engine {

class EventSystem;

class PointerInputModule {
  public:
    // Two presses of one object closer than this count as a double click.
    static constexpr double DOUBLE_CLICK_SECONDS = 0.3;

    explicit PointerInputModule(EventSystem& system);

    enum class EInput : unsigned char { Move, Down, Up, Scroll, Key, Text };
    struct Input {
        EInput kind = EInput::Move;
        Vector2 position;
        EPointerButton button = EPointerButton::Left;
        float scroll = 0;
        EKey key = EKey::Enter;
        std::string text;
    };
    void Queue(Input input) { queue_.push_back(std::move(input)); }
    std::size_t QueuedCount() const { return queue_.size(); }

    // Runs the queue, then refreshes what the pointer is over (objects may have moved under it) and
    // sends update-selected.
    void Process();

    // The pointer's data for a button (left also carries hover state).
    PointerEventData& PointerData(EPointerButton button) {
        return pointers_[static_cast<std::size_t>(button)];
    }
    bool HasPointer() const { return hasPosition_; }
    Vector2 pointerPosition() const { return position_; }
    bool IsPointerOverGameObject() const;

  private:
    void ApplyMove(Vector2 position);
    void ApplyDown(Vector2 position, EPointerButton button);
    void ApplyUp(Vector2 position, EPointerButton button);
    void ApplyScroll(Vector2 position, float lines);
    void ApplyKey(EKey key);
    void ApplyText(const std::string& text);
    // Casts at the pointer and stores the front hit in every button's data; returns its object.
    GameObject* CastAt(Vector2 position);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void ProcessDrag(PointerEventData& data);
    void SendUpdateSelected();
    bool SendMove(EMoveDirection dir, Vector2 vector);
    void SelectNext();
    ITextInputHandler* EditingField() const;

    EventSystem& system_;
    std::vector<Input> queue_;
    std::array<PointerEventData, 3> pointers_;
    std::vector<RaycastResult> hits_;
    Vector2 position_;
    bool hasPosition_ = false;
};

}  // namespace rf::engine
