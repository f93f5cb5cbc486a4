/*
 * Shared groundwork for layout groups: gathers the children to place, stores the totals per axis
 * and turns padding and alignment into positions. CalculateLayoutInputHorizontal refills
 * rectChildren_, so it has to run before code that uses that list. Axis 0 is horizontal and axis 1
 * vertical throughout. Changes to padding or alignment queue a rebuild through SetDirty.
 */
#include "engine/ui/LayoutGroup.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

void LayoutGroup::DumpState(nlohmann::json& out) const {
    out["padding"] = {{"left", padding_.left},
                      {"right", padding_.right},
                      {"top", padding_.top},
                      {"bottom", padding_.bottom}};
    out["childAlignment"] = static_cast<int>(childAlignment_);
}

void LayoutGroup::SetPadding(RectOffset value) {
    if (padding_ == value) return;
    padding_ = value;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(ETextAnchor value) {
    if (childAlignment_ == value) return;
    childAlignment_ = value;
    SetDirty();
}

RectTransform* LayoutGroup::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

void LayoutGroup::SetDirty() {
    if (RectTransform* rect = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rect);
}

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Emptied before the null check, so a group without a rectangle ends up with no children
    // rather than stale pointers. The vertical step does not refill the list here.
    rectChildren_.clear();
    RectTransform* rect = rectTransform();
    if (!rect) return;
    for (int i = 0; i < rect->childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(rect->GetChild(i));
        if (!child || !child->gameObject()->activeInHierarchy()) continue;
        if (LayoutUtility::IgnoresLayout(*child->gameObject())) continue;
        rectChildren_.push_back(child);
    }
}

// Stores what minWidth, preferredHeight and the other size getters return until the next
// calculation.
void LayoutGroup::SetLayoutInputForAxis(float min, float preferred, float flexible, int axis) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    int a = static_cast<int>(childAlignment_);
    // Reads the anchor as a cell in rows of three: the remainder is the column, the quotient the
    // row. Value 5 gives 1 horizontally and 0.5 vertically. Reordering ETextAnchor would break
    // this.
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    float required = requiredSpaceWithoutPadding +
                     static_cast<float>(axis == 0 ? padding_.horizontal() : padding_.vertical());
    RectTransform* rect = rectTransform();
    float available = rect ? (axis == 0 ? rect->rect().width : rect->rect().height) : 0;
    float surplus = available - required;
    // The space left over is shared out by alignment. With width 200, padding 10 on both sides and
    // 100 required, surplus is 80, so centred children start at 10 + 40 = 50. A negative surplus
    // shifts a centred or right-aligned start back: at width 100 it is -20 and the start is 0.
    return static_cast<float>(axis == 0 ? padding_.left : padding_.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos) {
    float size = axis == 0 ? child.sizeDelta().x : child.sizeDelta().y;
    SetChildAlongAxis(child, axis, pos, size);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size) {
    child.SetInsetAndSizeFromParentEdge(axis == 0 ? ERectEdge::Left : ERectEdge::Top, pos, size);
}

}  // namespace rf::engine
