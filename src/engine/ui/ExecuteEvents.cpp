/*
 * Bridges event type codes known only at run time to the handler interfaces known at compile time.
 * Dispatch maps a code to its interface and to a call with the right data type, then hands both to
 * a templated lambda. The public functions differ only in that lambda: run the handler on one
 * object, search up the hierarchy, or merely ask whether the object could handle the event. A new
 * event type therefore needs one new case in Dispatch.
 */
#include "engine/ui/ExecuteEvents.h"

#include "engine/Log.h"

namespace rf::engine {
namespace {

// Runs fn with the handler interface and data type of an event type; false on a data mismatch.
template <typename Fn>
bool Dispatch(EEventTriggerType type, BaseEventData& data, Fn&& fn) {
    // Both casts are made up front and a null marks data of another type. With a plain
    // BaseEventData, Submit goes through, while PointerDown and Move return false before fn is
    // called.
    auto* pointer = dynamic_cast<PointerEventData*>(&data);
    auto* axis = dynamic_cast<AxisEventData*>(&data);
    switch (type) {
        case EEventTriggerType::PointerEnter:
            // The interface is given explicitly because fn cannot deduce it from the lambda.
            // Dereferencing pointer inside is fine, since the && has already ruled out null.
            return pointer && fn.template operator()<IPointerEnterHandler>(
                                  [pointer](IPointerEnterHandler& h) { h.OnPointerEnter(*pointer); });
        case EEventTriggerType::PointerExit:
            return pointer && fn.template operator()<IPointerExitHandler>(
                                  [pointer](IPointerExitHandler& h) { h.OnPointerExit(*pointer); });
        case EEventTriggerType::PointerDown:
            return pointer && fn.template operator()<IPointerDownHandler>(
                                  [pointer](IPointerDownHandler& h) { h.OnPointerDown(*pointer); });
        case EEventTriggerType::PointerUp:
            return pointer && fn.template operator()<IPointerUpHandler>(
                                  [pointer](IPointerUpHandler& h) { h.OnPointerUp(*pointer); });
        case EEventTriggerType::PointerClick:
            return pointer && fn.template operator()<IPointerClickHandler>(
                                  [pointer](IPointerClickHandler& h) { h.OnPointerClick(*pointer); });
        case EEventTriggerType::Drag:
            return pointer &&
                   fn.template operator()<IDragHandler>([pointer](IDragHandler& h) { h.OnDrag(*pointer); });
        case EEventTriggerType::Drop:
            return pointer &&
                   fn.template operator()<IDropHandler>([pointer](IDropHandler& h) { h.OnDrop(*pointer); });
        case EEventTriggerType::Scroll:
            return pointer && fn.template operator()<IScrollHandler>(
                                  [pointer](IScrollHandler& h) { h.OnScroll(*pointer); });
        // Update-selected, select, deselect, submit and cancel take the base type, so they need no
        // cast and accept whatever data is passed.
        case EEventTriggerType::UpdateSelected:
            return fn.template operator()<IUpdateSelectedHandler>(
                [&data](IUpdateSelectedHandler& h) { h.OnUpdateSelected(data); });
        case EEventTriggerType::Select:
            return fn.template operator()<ISelectHandler>([&data](ISelectHandler& h) { h.OnSelect(data); });
        case EEventTriggerType::Deselect:
            return fn.template operator()<IDeselectHandler>(
                [&data](IDeselectHandler& h) { h.OnDeselect(data); });
        case EEventTriggerType::Move:
            // Move is the one event that needs AxisEventData; pointer data is refused here.
            return axis && fn.template operator()<IMoveHandler>([axis](IMoveHandler& h) { h.OnMove(*axis); });
        case EEventTriggerType::InitializePotentialDrag:
            return pointer && fn.template operator()<IInitializePotentialDragHandler>(
                                  [pointer](IInitializePotentialDragHandler& h) {
                                      h.OnInitializePotentialDrag(*pointer);
                                  });
        case EEventTriggerType::BeginDrag:
            return pointer && fn.template operator()<IBeginDragHandler>(
                                  [pointer](IBeginDragHandler& h) { h.OnBeginDrag(*pointer); });
        case EEventTriggerType::EndDrag:
            return pointer && fn.template operator()<IEndDragHandler>(
                                  [pointer](IEndDragHandler& h) { h.OnEndDrag(*pointer); });
        case EEventTriggerType::Submit:
            return fn.template operator()<ISubmitHandler>([&data](ISubmitHandler& h) { h.OnSubmit(data); });
        case EEventTriggerType::Cancel:
            return fn.template operator()<ICancelHandler>([&data](ICancelHandler& h) { h.OnCancel(data); });
    }
    // Reached when the code matches none of the enumerators, for instance a number cast to the
    // enum.
    return false;
}

}  // namespace

void ExecuteEvents::ReportError(Component* c, const char* what) {
    Log::Error(std::string("Exception in ") + c->KindName() + " event handler on \"" + c->name() +
               "\": " + what);
}

bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EEventTriggerType type) {
    // Dispatch chooses H, the lambda supplies the target. False can therefore also mean that the
    // data did not fit the type.
    return Dispatch(type, data, [target]<typename H>(auto call) { return Execute<H>(target, call); });
}

GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData& data, EEventTriggerType type) {
    // Dispatch can return only a bool, so the object found is carried out through this captured
    // variable. It stays null when the data does not match, because the lambda is then never run.
    GameObject* handled = nullptr;
    Dispatch(type, data, [&]<typename H>(auto call) {
        handled = ExecuteHierarchy<H>(root, call);
        return handled != nullptr;
    });
    return handled;
}

bool ExecuteEvents::CanHandle(const GameObject* object, EEventTriggerType type) {
    // Empty data made only to get past the type checks in Dispatch; the lambda ignores the call it
    // is given, so no handler runs. Move needs the axis kind, and pointer data suits the rest, as
    // it is also a BaseEventData. With pointer data for Move the answer would be false for every
    // object.
    PointerEventData pointer;
    AxisEventData axis;
    BaseEventData& data = type == EEventTriggerType::Move ? static_cast<BaseEventData&>(axis)
                                                          : static_cast<BaseEventData&>(pointer);
    return Dispatch(type, data, [object]<typename H>(auto) { return CanHandle<H>(object); });
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* object, EEventTriggerType type) {
    // Starts at the object itself, so the nearest one able to handle the event wins. Null is
    // returned for a null object or when the root is passed without a match.
    for (GameObject* g = object; g; g = Parent(g))
        if (CanHandle(g, type)) return g;
    return nullptr;
}

}  // namespace rf::engine
