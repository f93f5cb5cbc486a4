/*
 * Lays out a column by running the inherited axis routines with true on both axes, 0 in the
 * horizontal passes and 1 in the vertical ones.
 */
#include "engine/ui/VerticalLayoutGroup.h"

namespace rf::engine {

std::unique_ptr<Component> VerticalLayoutGroup::Clone() const {
    return std::unique_ptr<Component>(new VerticalLayoutGroup(*this));
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    // The LayoutGroup step runs in this pass only, ahead of the axis calculation.
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

void VerticalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, true);
}

void VerticalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, true);
}

void VerticalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, true);
}

}  // namespace rf::engine
