/*
 * Supplies a clipping rectangle computed on demand from the object's own rectangle and the
 * padding. Switching the mask or changing the padding invalidates the current UI.
 */
#include "engine/ui/RectMask2D.h"

#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {

std::unique_ptr<Component> RectMask2D::Clone() const {
    return std::unique_ptr<Component>(new RectMask2D(*this));
}

void RectMask2D::DumpState(nlohmann::json& out) const {
    out["padding"] = {{"left", padding_.left},
                      {"bottom", padding_.bottom},
                      {"right", padding_.right},
                      {"top", padding_.top}};
}

void RectMask2D::SetPadding(RectPadding value) {
    if (padding_ == value) return;
    padding_ = value;
    UIRuntime::InvalidateCurrent();
}

// A 100 by 50 rectangle at (0, 0) with padding left 10, bottom 5, right 20 and top 5 gives (10, 5)
// with size 70 by 40. Without a RectTransform it returns a default Rect.
Rect RectMask2D::ClipRect() const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return {};
    Rect r = rt->rect();
    return Rect(r.x + padding_.left, r.y + padding_.bottom, r.width - padding_.left - padding_.right,
                r.height - padding_.bottom - padding_.top);
}

void RectMask2D::OnEnable() {
    UIRuntime::InvalidateCurrent();
}

void RectMask2D::OnDisable() {
    UIRuntime::InvalidateCurrent();
}

}  // namespace rf::engine
