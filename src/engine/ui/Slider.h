#pragma once
// A value between a minimum and a maximum (whole numbers if asked), shown by stretching the fill
// rectangle and placing the handle rectangle along the slider's direction, and set by pressing or
// dragging inside it or by the arrow keys along its axis. On-value-changed hears every change.
#include "engine/ui/Selectable.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

enum class ESliderDirection : unsigned char { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    Slider() = default;
    const char* KindName() const override { return "Slider"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    RectTransform* fillRect() const { return fillRect_.Get(); }
    void SetFillRect(RectTransform* value);
    RectTransform* handleRect() const { return handleRect_.Get(); }
    void SetHandleRect(RectTransform* value);
    ESliderDirection direction() const { return direction_; }
    void SetDirection(ESliderDirection value);
    float minValue() const { return minValue_; }
    void SetMinValue(float value);
    float maxValue() const { return maxValue_; }
    void SetMaxValue(float value);
    bool wholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool value);
    float value() const;
    void SetValue(float value) { Set(value, true); }
    void SetValueWithoutNotify(float value) { Set(value, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float value);

    Signal<float>& onValueChanged() { return onValueChanged_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;

  protected:
    Slider(const Slider& other);
    void OnEnable() override;

  private:
    int axis() const;
    bool reverse() const;
    float ClampValue(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateDrag(const PointerEventData& eventData);
    float stepSize() const { return wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f; }

    Ref<RectTransform> fillRect_;
    Ref<RectTransform> handleRect_;
    ESliderDirection direction_ = ESliderDirection::LeftToRight;
    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
    Signal<float> onValueChanged_;
};

}  // namespace rf::engine
