/*
 * Keeps a graphic's colour and tint and passes each change on to what depends on it. Colour and
 * tint changes raise the draw version, a ray-cast switch invalidates the UI runtime, and enabling
 * or disabling also marks the layout for rebuilding.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {

void Graphic::DumpState(nlohmann::json& out) const {
    out["color"] = {{"r", color_.r}, {"g", color_.g}, {"b", color_.b}, {"a", color_.a}};
    out["raycastTarget"] = raycastTarget_;
}

void Graphic::SetColor(Color value) {
    if (color_ == value) return;
    color_ = value;
    SetDrawDirty();
}

void Graphic::SetRaycastTarget(bool value) {
    if (raycastTarget_ == value) return;
    raycastTarget_ = value;
    UIRuntime::InvalidateCurrent();
}

void Graphic::SetTintColor(Color value) {
    if (tintColor_ == value) return;
    tintColor_ = value;
    SetDrawDirty();
}

// Goes through SetTintColor, so repeating the same alpha does not raise the draw version.
void Graphic::SetTintAlpha(float alpha) {
    Color c = tintColor_;
    c.a = alpha;
    SetTintColor(c);
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return Canvas::FindFor(gameObject());
}

Color Graphic::EffectiveColor() const {
    float alpha = CanvasGroup::GroupAlpha(gameObject());
    return {color_.r * tintColor_.r, color_.g * tintColor_.g, color_.b * tintColor_.b,
            color_.a * tintColor_.a * alpha};
}

// Without a RectTransform there is nothing to lay out, so the call does nothing.
void Graphic::SetLayoutDirty() {
    if (RectTransform* rect = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void Graphic::OnEnable() {
    UIRuntime::Get().Invalidate();
    SetLayoutDirty();
    SetDrawDirty();
}

void Graphic::OnDisable() {
    UIRuntime::InvalidateCurrent();
    // Layout is marked only while a runtime exists; unlike OnEnable, this path does not call
    // Get().
    if (UIRuntime::Find()) SetLayoutDirty();
}

}  // namespace rf::engine
