#pragma once
// An on/off selectable: a click or submit flips it, its graphic (the check mark) shows while on, and
// on-value-changed hears every change. In a toggle group, turning one on turns the others off.
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

class ToggleGroup;

enum class EToggleTransition : unsigned char { None, Fade };

class Toggle : public Selectable, public IPointerClickHandler, public ISubmitHandler {
  public:
    Toggle() = default;
    ~Toggle() override;
    const char* KindName() const override { return "Toggle"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    Graphic* graphic() const { return graphic_.Get(); }
    void SetGraphic(Graphic* value);
    EToggleTransition toggleTransition() const { return toggleTransition_; }
    void SetToggleTransition(EToggleTransition value) { toggleTransition_ = value; }
    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* value);

    Signal<bool>& onValueChanged() { return onValueChanged_; }

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;

  protected:
    Toggle(const Toggle& other);
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    void InternalToggle();
    void ShowGraphic();

    bool isOn_ = false;
    Ref<Graphic> graphic_;
    EToggleTransition toggleTransition_ = EToggleTransition::Fade;
    Ref<ToggleGroup> group_;
    Signal<bool> onValueChanged_;
};

}  // namespace rf::engine
