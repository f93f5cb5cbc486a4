/*
 * Fixes the shared row-or-column layout to a row, which runs along the width and aligns children
 * across the height. Outside code copies one through Clone, since the copy constructor is
 * protected.
 */
#pragma once
// Children in a row, left to right.
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace rf::engine {

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    HorizontalLayoutGroup() = default;
    const char* KindName() const override { return "HorizontalLayoutGroup"; }
    std::unique_ptr<Component> Clone() const override;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

  protected:
    HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

}  // namespace rf::engine
