/*
 * Runs the shared row-or-column code with isVertical false, so axis 0 is the main axis and axis 1
 * the cross axis. Only the horizontal input pass calls the LayoutGroup base first.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

namespace rf::engine {

std::unique_ptr<Component> HorizontalLayoutGroup::Clone() const {
    return std::unique_ptr<Component>(new HorizontalLayoutGroup(*this));
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void HorizontalLayoutGroup::CalculateLayoutInputVertical() {
    CalcAlongAxis(1, false);
}

void HorizontalLayoutGroup::SetLayoutHorizontal() {
    SetChildrenAlongAxis(0, false);
}

void HorizontalLayoutGroup::SetLayoutVertical() {
    SetChildrenAlongAxis(1, false);
}

}  // namespace rf::engine
