/*
 * Declares a layout component that overrides the four layout passes and leaves the shared work to
 * its base class.
 */
#pragma once
// Children in a column, top to bottom.
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

namespace rf::engine {

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  public:
    VerticalLayoutGroup() = default;
    const char* KindName() const override { return "VerticalLayoutGroup"; }
    std::unique_ptr<Component> Clone() const override;

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

  protected:
    // Protected, so outside code copies through Clone, which keeps the full type; Clone therefore
    // calls new itself, as std::make_unique could not reach this.
    VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

}  // namespace rf::engine
