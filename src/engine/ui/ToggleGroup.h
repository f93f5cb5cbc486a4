#pragma once
// Keeps at most one of its toggles on (exactly one unless switching all off is allowed).
#include <vector>

#include "engine/Behaviour.h"

namespace rf::engine {

class Toggle;

class ToggleGroup : public Behaviour {
  public:
    ToggleGroup() = default;
    ~ToggleGroup() override;
    const char* KindName() const override { return "ToggleGroup"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    bool allowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool value) { allowSwitchOff_ = value; }

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    // A toggle of the group turned on: the others go off.
    void NotifyToggleOn(Toggle* toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);
    // Turns the first toggle on when none is and switching off is not allowed.
    void EnsureValidState();

  protected:
    ToggleGroup(const ToggleGroup& other) : Behaviour(other), allowSwitchOff_(other.allowSwitchOff_) {}
    void Start() override { EnsureValidState(); }

  private:
    bool allowSwitchOff_ = false;
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace rf::engine
