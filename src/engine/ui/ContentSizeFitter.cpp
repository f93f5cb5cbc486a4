/*
 * Changing a fit mode or enabling the component only marks the rectangle for a layout rebuild. The
 * size itself is written in Fit, which SetLayoutHorizontal and SetLayoutVertical call with axis 0
 * and 1, the same indices that fit_ uses.
 */
#include "engine/ui/ContentSizeFitter.h"

#include <nlohmann/json.hpp>

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

std::unique_ptr<Component> ContentSizeFitter::Clone() const {
    return std::unique_ptr<Component>(new ContentSizeFitter(*this));
}

void ContentSizeFitter::DumpState(nlohmann::json& out) const {
    out["horizontalFit"] = static_cast<int>(fit_[0]);
    out["verticalFit"] = static_cast<int>(fit_[1]);
}

void ContentSizeFitter::SetHorizontalFit(EFitMode value) {
    if (fit_[0] == value) return;
    fit_[0] = value;
    SetDirty();
}

void ContentSizeFitter::SetVerticalFit(EFitMode value) {
    if (fit_[1] == value) return;
    fit_[1] = value;
    SetDirty();
}

void ContentSizeFitter::SetDirty() {
    if (auto* rect = dynamic_cast<RectTransform*>(transform())) LayoutRebuilder::MarkLayoutForRebuild(rect);
}

// The axis indexes fit_, so it must be 0 or 1. Without a RectTransform nothing happens. With
// PreferredSize and a preferred width of 120, Fit(0) makes the rectangle 120 wide.
void ContentSizeFitter::Fit(int axis) {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect || fit_[axis] == EFitMode::Unconstrained) return;
    float size = fit_[axis] == EFitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis)
                                                 : LayoutUtility::GetPreferredSize(*rect, axis);
    rect->SetSizeWithCurrentAnchors(axis == 0 ? EAxis::Horizontal : EAxis::Vertical, size);
}

}  // namespace rf::engine
