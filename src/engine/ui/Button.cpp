/*
 * Funnels left clicks and submits into Press(), which calls the listeners only while the button is
 * active, enabled and interactable; other clicks are dropped.
 */
#include "engine/ui/Button.h"

namespace rf::engine {

std::unique_ptr<Component> Button::Clone() const {
    return std::unique_ptr<Component>(new Button(*this));
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
}

}  // namespace rf::engine
