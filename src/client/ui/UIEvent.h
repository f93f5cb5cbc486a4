/*
 * Maps each toolkit handler call to its event type and hands it, with the event data, to Forward
 * in UILuaEvent. The base class does the rest: click sound, press scaling, listener calls and
 * passing the event to a widget underneath. Nothing is stored here, so a new event needs only its
 * handler interface and one forwarding override.
 */
#pragma once
// Forwards a widget's pointer, selection, navigation and end-of-edit events to its listeners.
#include <string>

#include "client/ui/UILuaEvent.h"
#include "engine/ui/AxisEventData.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace rf {

// Begin, move and end of a drag are left out on purpose of this list of interfaces: UIEventDrag
// carries them, so a widget with only this component does not take drags.
class UIEvent : public UILuaEvent,
                public engine::IPointerEnterHandler,
                public engine::IPointerExitHandler,
                public engine::IPointerDownHandler,
                public engine::IPointerUpHandler,
                public engine::IPointerClickHandler,
                public engine::IScrollHandler,
                public engine::IDropHandler,
                public engine::IInitializePotentialDragHandler,
                public engine::ISelectHandler,
                public engine::IDeselectHandler,
                public engine::IUpdateSelectedHandler,
                public engine::IMoveHandler,
                public engine::ISubmitHandler,
                public engine::ICancelHandler {
  public:
    const char* KindName() const override { return "UIEvent"; }

    void OnPointerEnter(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::PointerEnter, &e);
    }
    void OnPointerExit(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::PointerExit, &e);
    }
    // Besides reaching listeners, this starts the press scaling in Forward, and OnPointerUp ends
    // it, so the two have to stay paired.
    void OnPointerDown(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::PointerDown, &e);
    }
    void OnPointerUp(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::PointerUp, &e);
    }
    void OnPointerClick(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::PointerClick, &e);
    }
    void OnScroll(engine::PointerEventData& e) override { Forward(engine::EEventTriggerType::Scroll, &e); }
    void OnDrop(engine::PointerEventData& e) override { Forward(engine::EEventTriggerType::Drop, &e); }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::InitializePotentialDrag, &e);
    }
    void OnSelect(engine::BaseEventData& e) override { Forward(engine::EEventTriggerType::Select, &e); }
    void OnDeselect(engine::BaseEventData& e) override { Forward(engine::EEventTriggerType::Deselect, &e); }
    void OnUpdateSelected(engine::BaseEventData& e) override {
        Forward(engine::EEventTriggerType::UpdateSelected, &e);
    }
    void OnMove(engine::AxisEventData& e) override { Forward(engine::EEventTriggerType::Move, &e); }
    // Submit listeners are shared with OnEndEdit, which sends a null pointer, so they must check
    // eventData before using it.
    void OnSubmit(engine::BaseEventData& e) override { Forward(engine::EEventTriggerType::Submit, &e); }
    void OnCancel(engine::BaseEventData& e) override { Forward(engine::EEventTriggerType::Cancel, &e); }
    // The end of an edit reaches the Submit listeners with no event data.
    void OnEndEdit(const std::string&) { Forward(engine::EEventTriggerType::Submit, nullptr); }
};

}  // namespace rf
