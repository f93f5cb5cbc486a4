/*
 * Keeps an on/off state in step with a check graphic and an optional group. Clicks and submits go
 * through InternalToggle to Set, which stores the state, settles it with the group, updates the
 * graphic and then calls the listeners. The toggle is registered with its group while active and
 * leaves it on disabling or destruction.
 */
#include "engine/ui/Toggle.h"

#include <nlohmann/json.hpp>

#include "engine/CloneMap.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace rf::engine {

// Leaves out onValueChanged_, and the copy is not yet registered with the group it refers to;
// OnEnable does that.
Toggle::Toggle(const Toggle& other)
    : Selectable(other),
      isOn_(other.isOn_),
      graphic_(other.graphic_),
      toggleTransition_(other.toggleTransition_),
      group_(other.group_) {}

Toggle::~Toggle() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

std::unique_ptr<Component> Toggle::Clone() const {
    return std::unique_ptr<Component>(new Toggle(*this));
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    graphic_ = map.Remap(graphic_);
    group_ = map.Remap(group_);
}

void Toggle::DumpState(nlohmann::json& out) const {
    Selectable::DumpState(out);
    out["isOn"] = isOn_;
}

void Toggle::SetGraphic(Graphic* value) {
    graphic_ = Ref<Graphic>(value);
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* value) {
    // Leaves the old group first, or that group would go on switching this toggle off.
    if (ToggleGroup* old = group_.Get()) old->UnregisterToggle(this);
    group_ = Ref<ToggleGroup>(value);
    if (value && isActiveAndEnabled()) {
        value->RegisterToggle(this);
        if (isOn_) value->NotifyToggleOn(this);
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group_.Get()) {
        g->RegisterToggle(this);
        if (isOn_) g->NotifyToggleOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

void Toggle::Set(bool value, bool notify) {
    if (isOn_ == value) return;
    // Stored before the group is asked, so AnyTogglesOn below no longer counts a toggle that is
    // going off. The others, when told to go off, likewise find this one already on and may do so.
    isOn_ = value;
    ToggleGroup* g = group_.Get();
    if (g && isActiveAndEnabled()) {
        // The last toggle on stays on when the group does not allow all off.
        if (isOn_ || (!g->AnyTogglesOn() && !g->allowSwitchOff())) {
            isOn_ = true;
            g->NotifyToggleOn(this, notify);
        }
    }
    ShowGraphic();
    // When the group refuses the switch-off, isOn_ is back to true and differs from value, so no
    // listener hears of it.
    if (notify && isOn_ == value) onValueChanged_.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.Get()) g->SetTintAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::InternalToggle() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    InternalToggle();
}

void Toggle::OnSubmit(BaseEventData&) {
    InternalToggle();
}

}  // namespace rf::engine
