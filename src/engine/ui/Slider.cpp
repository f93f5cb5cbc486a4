/*
 * Keeps a number within a range and moves a fill and a handle rectangle to match it. Presses,
 * drags and arrow moves are turned into a value and go through Set, which clamps, stores, updates
 * the visuals and then calls the listeners. The visuals work from the normalized value, 0 at
 * minValue_ and 1 at maxValue_, mirrored for the reversed directions. Changing a bound or the
 * rounding sends the stored value through Set again.
 */
#include "engine/ui/Slider.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {
namespace {

// Returns a reference, so one piece of code can write either axis: 0 is x, anything else y.
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

}  // namespace

// Written out by hand to leave out onValueChanged_, so a new field must be added here or clones
// lose it.
Slider::Slider(const Slider& other)
    : Selectable(other),
      fillRect_(other.fillRect_),
      handleRect_(other.handleRect_),
      direction_(other.direction_),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      wholeNumbers_(other.wholeNumbers_),
      value_(other.value_) {}

std::unique_ptr<Component> Slider::Clone() const {
    return std::unique_ptr<Component>(new Slider(*this));
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fillRect_ = map.Remap(fillRect_);
    handleRect_ = map.Remap(handleRect_);
}

void Slider::DumpState(nlohmann::json& out) const {
    Selectable::DumpState(out);
    out["minValue"] = minValue_;
    out["maxValue"] = maxValue_;
    out["wholeNumbers"] = wholeNumbers_;
    out["value"] = value();
    out["direction"] = static_cast<int>(direction_);
}

int Slider::axis() const {
    return direction_ == ESliderDirection::LeftToRight || direction_ == ESliderDirection::RightToLeft ? 0 : 1;
}

bool Slider::reverse() const {
    return direction_ == ESliderDirection::RightToLeft || direction_ == ESliderDirection::TopToBottom;
}

float Slider::ClampValue(float v) const {
    // The bounds may be given in reverse order, and std::clamp is undefined when its low bound is
    // above its high one.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

float Slider::value() const {
    return wholeNumbers_ ? std::round(value_) : value_;
}

float Slider::normalizedValue() const {
    // Bounds that are practically equal would divide by zero, so such a slider sits at 0.
    if (std::fabs(maxValue_ - minValue_) < 1e-12f) return 0;
    // Reversed bounds work too, as both differences change sign: from 10 to 0, a value of 2.5
    // gives -7.5 / -10 = 0.75.
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::SetFillRect(RectTransform* value) {
    fillRect_ = Ref<RectTransform>(value);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* value) {
    handleRect_ = Ref<RectTransform>(value);
    UpdateVisuals();
}

void Slider::SetDirection(ESliderDirection value) {
    direction_ = value;
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    // Set returns early if the value still fits, yet its place in the range has moved, hence the
    // separate visual update. With 5 in 0 to 10, a new minimum of 4 keeps the value but takes the
    // normalized one from 0.5 to 1/6.
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    wholeNumbers_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::Set(float v, bool notify) {
    float clamped = ClampValue(v);
    // Compared after clamping, so dragging on past an end does not call the listeners again.
    if (value_ == clamped) return;
    value_ = clamped;
    UpdateVisuals();
    if (notify) onValueChanged_.Invoke(clamped);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Written directly instead of through Set, so enabling never calls the listeners.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    int a = axis();
    float n = normalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        Vector2 min{0, 0}, max{1, 1};
        auto* image = fill->gameObject()->GetComponent<Image>();
        if (image && image->type() == EImageType::Filled) {
            // A filled image shows the amount itself, so its anchors stay at the full 0 to 1.
            image->SetFillAmount(n);
        } else if (reverse()) {
            // At n = 0.25 a reversed fill spans 0.75 to 1, a plain one 0 to 0.25.
            At(min, a) = 1 - n;
        } else {
            At(max, a) = n;
        }
        fill->SetAnchorMin(min);
        fill->SetAnchorMax(max);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        Vector2 min{0, 0}, max{1, 1};
        // Both anchors meet at one point along the axis, while across it the handle still spans
        // the whole parent.
        At(min, a) = At(max, a) = reverse() ? 1 - n : n;
        handle->SetAnchorMin(min);
        handle->SetAnchorMax(max);
    }
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    // The handle's parent (the area it moves in) or else the fill's, or the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* h = handleRect_.Get()) area = h->parentRect();
    if (!area)
        if (RectTransform* f = fillRect_.Get()) area = f->parentRect();
    if (!area) area = dynamic_cast<RectTransform*>(transform());
    if (!area) return;
    const Rect& r = area->rect();
    float size = axis() == 0 ? r.width : r.height;
    if (size <= 0) return;
    Vector2 local = area->ScreenPointToLocal(eventData.position);
    // Measured from the rectangle's own edge: with r.x = -50 and a width of 200, a local x of 0
    // gives 0.25.
    float t = axis() == 0 ? (local.x - r.x) / size : (local.y - r.y) / size;
    t = std::clamp(t, 0.0f, 1.0f);
    SetNormalizedValue(reverse() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !IsInteractable() || eventData.button != EPointerButton::Left) return;
    Selectable::OnPointerDown(eventData);
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !IsInteractable() || eventData.button != EPointerButton::Left) return;
    UpdateDrag(eventData);
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) {
    // The value follows the pointer from the first pixel.
    eventData.useDragThreshold = false;
}

void Slider::OnMove(AxisEventData& eventData) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        Selectable::OnMove(eventData);
        return;
    }
    // Negated when reversed so that the handle moves the way the key points: right to left over 0
    // to 20, Right takes 10 to 8 and the handle from 0.5 to 0.6.
    float step = reverse() ? -stepSize() : stepSize();
    EMoveDirection dir = eventData.moveDir;
    bool horizontal = axis() == 0;
    if (horizontal && dir == EMoveDirection::Left) {
        SetValue(value() - step);
    } else if (horizontal && dir == EMoveDirection::Right) {
        SetValue(value() + step);
    } else if (!horizontal && dir == EMoveDirection::Down) {
        SetValue(value() - step);
    } else if (!horizontal && dir == EMoveDirection::Up) {
        SetValue(value() + step);
    } else {
        // Moves across the slider's axis are left to the base class.
        Selectable::OnMove(eventData);
    }
}

}  // namespace rf::engine
