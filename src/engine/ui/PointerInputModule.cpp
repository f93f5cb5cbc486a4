/*
 * Drains the input queue once per Process call and turns each entry into handler calls on UI
 * objects. The three button records share one pointer position and each cast writes its front hit
 * to all of them, but hover is tracked in the left button's record alone. A press, release or
 * scroll at a new position runs a move first, so hover and drags are up to date before the
 * button's own event. ApplyDown stores what was pressed and what may drag, ProcessDrag acts on
 * that during moves, and ApplyUp clears it. Keys and text depend on the selected object.
 */
#include "engine/ui/PointerInputModule.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIRaycaster.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

GameObject* ParentOf(GameObject* g) {
    Transform* p = g->transform()->parent();
    return p ? p->gameObject() : nullptr;
}

// Walks up from a and returns the first object that is also b or above b, so the result may be a
// or b itself. For a label inside a button and the button, it is the button. Null when either is
// null or the two share no ancestor.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (GameObject* x = a; x; x = ParentOf(x))
        for (GameObject* y = b; y; y = ParentOf(y))
            if (x == y) return x;
    return nullptr;
}

// Compares squares to avoid a root. With a threshold of 10, a move of (6, 8) gives 36 + 64 = 100
// and starts the drag; exactly reaching the threshold is enough.
bool ShouldStartDrag(Vector2 press, Vector2 now, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    Vector2 d = now - press;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}

}  // namespace

PointerInputModule::PointerInputModule(EventSystem& system) : system_(system) {
    // The array index is the button's enum value, which PointerData relies on. The ids come out as
    // -1 for left, -2 for right and -3 for middle.
    for (std::size_t i = 0; i < pointers_.size(); ++i) {
        pointers_[i] = PointerEventData(&system_);
        pointers_[i].button = static_cast<EPointerButton>(i);
        pointers_[i].pointerId = -1 - static_cast<int>(i);
    }
}

// Answers from the last hover update and makes no cast of its own.
bool PointerInputModule::IsPointerOverGameObject() const {
    return pointers_[0].pointerEnter.Get() != nullptr;
}

GameObject* PointerInputModule::CastAt(Vector2 position) {
    RaycastResult front = UIRuntime::Get().Raycaster().RaycastFirst(position);
    for (auto& p : pointers_) {
        p.pointerCurrentRaycast = front;
    }
    return front.gameObject;
}

void PointerInputModule::Process() {
    // Last frame's casts may name objects destroyed at its end.
    for (auto& p : pointers_) {
        p.pointerCurrentRaycast.Clear();
        p.pointerPressRaycast.Clear();
    }
    // The queue is moved out before dispatch, so input queued by a handler waits for the next
    // Process call and cannot disturb the loop. The clear is there because a moved-from vector has
    // no guaranteed content.
    auto queue = std::move(queue_);
    queue_.clear();
    for (const Input& input : queue) {
        switch (input.kind) {
            case EInput::Move:
                ApplyMove(input.position);
                break;
            case EInput::Down:
                ApplyDown(input.position, input.button);
                break;
            case EInput::Up:
                ApplyUp(input.position, input.button);
                break;
            case EInput::Scroll:
                ApplyScroll(input.position, input.scroll);
                break;
            case EInput::Key:
                ApplyKey(input.key);
                break;
            case EInput::Text:
                ApplyText(input.text);
                break;
        }
    }
    // Objects move under a still pointer too.
    if (hasPosition_) {
        GameObject* over = CastAt(position_);
        HandleEnterExit(pointers_[0], over);
    }
    // Sent on every Process call, with or without input, and after the queue so that it reaches
    // the newest selection.
    SendUpdateSelected();
}

void PointerInputModule::ApplyMove(Vector2 position) {
    // The first position has nothing to be measured against, so its delta is zero and it cannot
    // start a drag.
    Vector2 delta = hasPosition_ ? position - position_ : Vector2{};
    position_ = position;
    hasPosition_ = true;
    // All buttons are updated before any handler runs, since each may have a drag of its own in
    // progress.
    for (auto& p : pointers_) {
        p.Reset();
        p.delta = delta;
        p.position = position;
        p.scrollDelta = {};
    }
    GameObject* over = CastAt(position);
    HandleEnterExit(pointers_[0], over);
    // Drags come after the hover change, so drag handlers already see the object now under the
    // pointer.
    for (auto& p : pointers_) ProcessDrag(p);
}

// Moves hover from the old object to the new one. Only the parts of the two parent chains below
// their common ancestor hear of it: going from one button to its sibling in a panel exits the
// first and enters the second, while the panel gets neither event.
void PointerInputModule::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    GameObject* current = data.pointerEnter.Get();
    // With one end missing there is no common ancestor to stop at, so everything still hovered is
    // exited. This also covers a hovered object that was destroyed: its handle reads null, and its
    // surviving parents get their exit here before the new chain is entered.
    if (!newEnter || !current) {
        // Iterates over a copy, so a handler that changes the list cannot break the loop.
        auto hovered = data.hovered;
        for (auto& h : hovered)
            if (GameObject* g = h.Get())
                ExecuteEvents::Execute<IPointerExitHandler>(
                    g, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (current == newEnter) return;
    GameObject* common = CommonRoot(current, newEnter);
    if (current) {
        for (GameObject* g = current; g && g != common; g = ParentOf(g)) {
            ExecuteEvents::Execute<IPointerExitHandler>(
                g, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            std::erase_if(data.hovered, [g](const Ref<GameObject>& r) { return r.Raw() == g; });
        }
    }
    // Set between the two walks: exit handlers still read the old object in pointerEnter, enter
    // handlers the new one.
    data.pointerEnter = Ref<GameObject>(newEnter);
    for (GameObject* g = newEnter; g && g != common; g = ParentOf(g)) {
        ExecuteEvents::Execute<IPointerEnterHandler>(
            g, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.emplace_back(g);
    }
}

// Does nothing unless the pointer moved and the press found a drag handler that is still alive.
// The move that crosses the threshold sends begin-drag and then the first drag.
void PointerInputModule::ProcessDrag(PointerEventData& data) {
    GameObject* drag = data.pointerDrag.Get();
    if (!data.IsPointerMoving() || !drag) return;
    if (!data.dragging &&
        ShouldStartDrag(data.pressPosition, data.position, static_cast<float>(system_.pixelDragThreshold()),
                        data.useDragThreshold)) {
        // The flag is set after the call, so OnBeginDrag still sees dragging as false.
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
    }
    if (!data.dragging) return;
    // A drag taken by another object than the pressed one cancels the press: no click follows.
    if (data.pointerPress.Raw() != drag) {
        if (GameObject* press = data.pointerPress.Get())
            ExecuteEvents::Execute<IPointerUpHandler>(press,
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // The handle is read again because the handlers above may have cleared or destroyed the drag
    // target.
    if (GameObject* still = data.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(data); });
}

void PointerInputModule::ApplyDown(Vector2 position, EPointerButton button) {
    // Brings hover and the other buttons' drags to the new position first. It is skipped when the
    // position is unchanged, which would only repeat a move of zero length.
    if (!hasPosition_ || position.x != position_.x || position.y != position_.y) ApplyMove(position);
    PointerEventData& data = PointerData(button);
    data.Reset();
    data.delta = {};
    data.position = position;
    GameObject* over = CastAt(position);
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    // Pressing somewhere else than the selection deselects it.
    GameObject* selectHandler = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    // This only clears the old selection; the newly pressed object is not selected here. Pressing
    // inside the object already selected leaves it alone.
    if (selectHandler != system_.currentSelectedGameObject()) system_.SetSelectedGameObject(nullptr, &data);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // When nothing takes pointer-down, the object that would take the click counts as pressed, so
    // that the release can still click it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    double now = Time::unscaledTime();
    // lastPress survives the release, unlike pointerPress, and the time is measured from the
    // previous press. Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2 and then 1
    // again, as the last gap of 0.4 is too long.
    if (pressed && pressed == data.lastPress.Get()) {
        data.clickCount = now - data.clickTime < DOUBLE_CLICK_SECONDS ? data.clickCount + 1 : 1;
    } else {
        data.clickCount = 1;
    }
    data.clickTime = now;
    data.pointerPress = Ref<GameObject>(pressed);
    data.rawPointerPress = Ref<GameObject>(over);
    data.lastPress = Ref<GameObject>(pressed);

    // The drag target is fixed at the press and may differ from the pressed object, for example a
    // draggable parent around a button. It is told at once, before any movement.
    data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
    if (GameObject* drag = data.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

// The order matters to handlers: pointer-up, click, drop, then end-drag. The press is cleared
// before end-drag, but pointerDrag and dragging stay set until it returns.
void PointerInputModule::ApplyUp(Vector2 position, EPointerButton button) {
    if (!hasPosition_ || position.x != position_.x || position.y != position_.y) ApplyMove(position);
    PointerEventData& data = PointerData(button);
    data.Reset();
    GameObject* over = CastAt(position);
    if (GameObject* press = data.pointerPress.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });

    // The click handler is looked up afresh under the release point and must be the very object
    // stored as pressed. If a child took pointer-down and only its parent handles clicks, no click
    // is sent.
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Read again, since the pointer-up handler may have changed it.
    GameObject* press = data.pointerPress.Get();
    if (press && press == clickHandler && data.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(
            press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    // Goes to what lies under the pointer, not to the dragged object, which the drop handler can
    // still find in pointerDrag.
    if (data.pointerDrag.Get() && data.dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(data); });

    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    if (GameObject* drag = data.pointerDrag.Get(); drag && data.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
    // What is under the pointer may have changed while it was held.
    if (button == EPointerButton::Left) HandleEnterExit(data, over);
}

void PointerInputModule::ApplyScroll(Vector2 position, float lines) {
    if (!hasPosition_ || position.x != position_.x || position.y != position_.y) ApplyMove(position);
    PointerEventData& data = pointers_[0];
    data.Reset();
    GameObject* over = CastAt(position);
    // Set for this one event and cleared after it, so IsScrolling does not stay true. Scrolling
    // borrows the left button's record.
    data.scrollDelta = {0, lines};
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(data); });
    data.scrollDelta = {};
}

// Returns the first enabled component on the selected object that is being edited, or null. A
// selected field that is not in editing gets no keys or text.
ITextInputHandler* PointerInputModule::EditingField() const {
    GameObject* selected = system_.currentSelectedGameObject();
    if (!selected) return nullptr;
    for (std::size_t i = 0; i < selected->ComponentCount(); ++i) {
        auto* field = dynamic_cast<ITextInputHandler*>(selected->ComponentAt(i));
        auto* behaviour = dynamic_cast<Behaviour*>(selected->ComponentAt(i));
        if (field && (!behaviour || behaviour->isActiveAndEnabled()) && field->IsEditing()) return field;
    }
    return nullptr;
}

bool PointerInputModule::SendMove(EMoveDirection dir, Vector2 vector) {
    GameObject* selected = system_.currentSelectedGameObject();
    if (!selected) {
        // Nothing selected yet: navigation starts at the first selected object.
        if (GameObject* first = system_.firstSelectedGameObject()) system_.SetSelectedGameObject(first);
        // The first direction key only makes the selection; its direction is dropped and no move
        // event is sent.
        return false;
    }
    AxisEventData axis(&system_);
    axis.moveDir = dir;
    axis.moveVector = vector;
    return ExecuteEvents::Execute<IMoveHandler>(selected, [&](IMoveHandler& h) { h.OnMove(axis); });
}

// Steps through the interactable selectables in the order the runtime lists them and wraps at the
// end: with the third of three selected, (2 + 1) % 3 = 0 picks the first. A selection that is not
// a candidate, or none, also leads to the first.
void PointerInputModule::SelectNext() {
    UIRuntime& ui = UIRuntime::Get();
    std::vector<Selectable*> candidates;
    for (Selectable* s : ui.Selectables())
        if (s->IsInteractable() && s->navigation().mode != ENavigationMode::None) candidates.push_back(s);
    if (candidates.empty()) return;
    GameObject* selected = system_.currentSelectedGameObject();
    std::size_t next = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (candidates[i]->gameObject() == selected) next = (i + 1) % candidates.size();
    system_.SetSelectedGameObject(candidates[next]->gameObject());
}

void PointerInputModule::ApplyKey(EKey key) {
    // A key the field turns down goes on to navigation below.
    if (ITextInputHandler* field = EditingField())
        if (field->OnKeyInput(key)) return;
    // This switch also gates submit, cancel and Tab, but not the editing field above.
    if (!system_.sendNavigationEvents()) return;
    GameObject* selected = system_.currentSelectedGameObject();
    BaseEventData data(&system_);
    switch (key) {
        case EKey::Up:
            SendMove(EMoveDirection::Up, {0, 1});
            break;
        case EKey::Down:
            SendMove(EMoveDirection::Down, {0, -1});
            break;
        case EKey::Left:
            SendMove(EMoveDirection::Left, {-1, 0});
            break;
        case EKey::Right:
            SendMove(EMoveDirection::Right, {1, 0});
            break;
        case EKey::Enter:
            if (selected)
                ExecuteEvents::Execute<ISubmitHandler>(selected,
                                                       [&](ISubmitHandler& h) { h.OnSubmit(data); });
            break;
        case EKey::Escape:
            if (selected)
                ExecuteEvents::Execute<ICancelHandler>(selected,
                                                       [&](ICancelHandler& h) { h.OnCancel(data); });
            break;
        case EKey::Tab:
            SelectNext();
            break;
        // Has a meaning only for an editing field, which was asked already.
        case EKey::Backspace:
            break;
    }
}

void PointerInputModule::ApplyText(const std::string& text) {
    // Text is dropped when no field is being edited.
    if (ITextInputHandler* field = EditingField()) field->OnTextInput(text);
}

void PointerInputModule::SendUpdateSelected() {
    GameObject* selected = system_.currentSelectedGameObject();
    if (!selected) return;
    BaseEventData data(&system_);
    ExecuteEvents::Execute<IUpdateSelectedHandler>(
        selected, [&](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
}

}  // namespace rf::engine
