/*
 * Measures children and then places them in a line, with one pair of methods serving rows and
 * columns. CalcAlongAxis stores the totals for an axis and SetChildrenAlongAxis reads them back to
 * share out the space, so measuring comes first on each axis. Both take child sizes from
 * GetChildSizes, which keeps totals and placement in agreement.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

void HorizontalOrVerticalLayoutGroup::DumpState(nlohmann::json& out) const {
    LayoutGroup::DumpState(out);
    out["spacing"] = spacing_;
    out["childForceExpandWidth"] = forceExpand_[0];
    out["childForceExpandHeight"] = forceExpand_[1];
    out["childControlWidth"] = control_[0];
    out["childControlHeight"] = control_[1];
}

void HorizontalOrVerticalLayoutGroup::SetSpacing(float value) {
    if (spacing_ == value) return;
    spacing_ = value;
    SetDirty();
}

void HorizontalOrVerticalLayoutGroup::SetFlag(bool& flag, bool value) {
    if (flag == value) return;
    flag = value;
    SetDirty();
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform& child, int axis, float& min,
                                                    float& preferred, float& flexible) const {
    // A child the group does not control counts with its own size as both minimum and preferred,
    // so its slot is never squeezed below that.
    if (!control_[axis]) {
        min = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
        preferred = min;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand_[axis]) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    float padding = static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    // True on the cross axis: a row (isVertical false) measuring axis 1 gives false != true. There
    // the largest child decides; on the main axis the children add up.
    bool alongOtherAxis = isVertical != (axis == 1);
    for (RectTransform* child : rectChildren_) {
        float min, preferred, flexible;
        GetChildSizes(*child, axis, min, preferred, flexible);
        if (alongOtherAxis) {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            totalMin += min + spacing_;
            totalPreferred += preferred + spacing_;
            totalFlexible += flexible;
        }
    }
    // Each child added a gap, so the last one comes off. Three children of minimum 50 and
    // preferred 100, with padding 20 and spacing 10, total 190 and 340.
    if (!alongOtherAxis && !rectChildren_.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    RectTransform* rect = rectTransform();
    if (!rect) return;
    float size = axis == 0 ? rect->rect().width : rect->rect().height;
    float alignment = GetAlignmentOnAxis(axis);
    bool alongOtherAxis = isVertical != (axis == 1);
    float padding = static_cast<float>(axis == 0 ? this->padding().horizontal() : this->padding().vertical());
    std::size_t count = rectChildren_.size();
    if (alongOtherAxis) {
        float inner = size - padding;
        for (std::size_t k = 0; k < count; ++k) {
            RectTransform& child = *rectChildren_[reverse_ ? count - 1 - k : k];
            float min, preferred, flexible;
            GetChildSizes(child, axis, min, preferred, flexible);
            // With inner 180, minimum 50 and preferred 120, a flexible child takes 180 and any
            // other stops at 120.
            float required = std::clamp(inner, min, flexible > 0 ? size : preferred);
            float start = GetStartOffset(axis, required);
            if (control_[axis]) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                float own = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
                // Keeps the child's size and aligns it in its slot: slot 100, own size 60 and
                // alignment 0.5 shift it by 20.
                SetChildAlongAxis(child, axis, start + (required - own) * alignment);
            }
        }
        return;
    }
    float pos = static_cast<float>(axis == 0 ? this->padding().left : this->padding().top);
    float flexibleMultiplier = 0;
    float surplus = size - GetTotalPreferredSize(axis);
    // Room beyond the preferred total either shifts the whole block by the alignment or, when a
    // child is flexible, is shared by weight: size 400 against 340 with a flexible total of 3 adds
    // 20 per unit.
    if (surplus > 0) {
        if (GetTotalFlexibleSize(axis) == 0) {
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - padding);
        } else {
            flexibleMultiplier = surplus / GetTotalFlexibleSize(axis);
        }
    }
    float minMaxLerp = 0;
    // Between minimum and preferred the children grow together: size 265 with totals 190 and 340
    // gives 0.5, so a child of 50 to 100 gets 75. Equal totals are skipped, as they would divide
    // by zero.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp =
            std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                       0.0f, 1.0f);
    for (std::size_t k = 0; k < count; ++k) {
        // Reversing changes only which child gets the next slot; pos still runs from the left or
        // top.
        RectTransform& child = *rectChildren_[reverse_ ? count - 1 - k : k];
        float min, preferred, flexible;
        GetChildSizes(child, axis, min, preferred, flexible);
        float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control_[axis]) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            float own = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
            SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment);
        }
        pos += childSize + spacing_;
    }
}

}  // namespace rf::engine
