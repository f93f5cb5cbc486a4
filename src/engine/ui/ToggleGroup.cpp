/*
 * Keeps a list of registered toggles and switches the others off when one reports that it is on.
 * This calls back into each toggle's Set, which asks AnyTogglesOn and allowSwitchOff before giving
 * way, so the reporting toggle must already be on and registered.
 */
#include "engine/ui/ToggleGroup.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace rf::engine {

ToggleGroup::~ToggleGroup() = default;

std::unique_ptr<Component> ToggleGroup::Clone() const {
    // The copy starts with an empty list; toggles register themselves when they are enabled.
    return std::unique_ptr<Component>(new ToggleGroup(*this));
}

void ToggleGroup::DumpState(nlohmann::json& out) const {
    out["allowSwitchOff"] = allowSwitchOff_;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    for (auto& t : toggles_)
        if (t.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    // Raw is compared so that the entry is found even if Get no longer returns the toggle. Dead
    // entries are swept out as well.
    std::erase_if(toggles_, [toggle](const Ref<Toggle>& t) { return t.Raw() == toggle || !t.Get(); });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    // A copy, because listeners run by SetIsOn may register or remove toggles and invalidate the
    // iteration.
    auto toggles = toggles_;
    for (auto& ref : toggles) {
        Toggle* t = ref.Get();
        if (!t || t == toggle) continue;
        if (notify) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(),
                       [](const Ref<Toggle>& t) { return t.Get() && t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (auto& t : toggles_)
        if (t.Get() && t->isOn()) out.push_back(t.Get());
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool old = allowSwitchOff_;
    // Lifted for the loop, or the last toggle still on would refuse to go off.
    allowSwitchOff_ = true;
    auto toggles = toggles_;
    for (auto& ref : toggles) {
        if (Toggle* t = ref.Get()) {
            if (notify) {
                t->SetIsOn(false);
            } else {
                t->SetIsOnWithoutNotify(false);
            }
        }
    }
    allowSwitchOff_ = old;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff_ || AnyTogglesOn()) return;
    for (auto& t : toggles_)
        if (Toggle* toggle = t.Get()) {
            toggle->SetIsOn(true);
            // Returning at once also keeps the loop from going on over a list the listeners may
            // have changed.
            return;
        }
}

}  // namespace rf::engine
