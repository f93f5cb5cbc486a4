#pragma once
// The base of the layout groups: padding, child alignment, the children it lays out (active
// rectangles that do not ignore layout, in sibling order) and the totals it asks its own parent for.
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/Text.h"

namespace rf::engine {

class RectTransform;

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    constexpr bool operator==(const RectOffset&) const = default;
};

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
  public:
    const char* KindName() const override { return "LayoutGroup"; }
    void DumpState(nlohmann::json& out) const override;

    RectOffset padding() const { return padding_; }
    void SetPadding(RectOffset value);
    ETextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(ETextAnchor value);

    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    // The rectangles laid out, as of the last horizontal calculation.
    const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  protected:
    LayoutGroup() = default;
    LayoutGroup(const LayoutGroup& other)
        : Behaviour(other), padding_(other.padding_), childAlignment_(other.childAlignment_) {}
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }

    RectTransform* rectTransform() const;
    void SetLayoutInputForAxis(float min, float preferred, float flexible, int axis);
    float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
    float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
    float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
    // 0 left / top, 0.5 centre, 1 right / bottom.
    float GetAlignmentOnAxis(int axis) const;
    // Where the children start along an axis for the space they need (padding not included).
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child at pos from the left or top edge, sized or keeping its size.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos);
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    void SetDirty();

    std::vector<RectTransform*> rectChildren_;

  private:
    RectOffset padding_;
    ETextAnchor childAlignment_ = ETextAnchor::UpperLeft;
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

}  // namespace rf::engine
