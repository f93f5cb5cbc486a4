#pragma once
// Forwards drags only: a widget takes drags when it carries one of these.
#include "client/ui/UILuaEvent.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"

namespace rf {

class UIEventDrag : public UILuaEvent,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler {
  public:
    const char* KindName() const override { return "UIEventDrag"; }

    void OnBeginDrag(engine::PointerEventData& e) override {
        Forward(engine::EEventTriggerType::BeginDrag, &e);
    }
    void OnDrag(engine::PointerEventData& e) override { Forward(engine::EEventTriggerType::Drag, &e); }
    void OnEndDrag(engine::PointerEventData& e) override { Forward(engine::EEventTriggerType::EndDrag, &e); }
};

}  // namespace rf
