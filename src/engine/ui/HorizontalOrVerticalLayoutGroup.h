#pragma once
// Children in a row or a column with spacing between them. Along the main axis they get their
// preferred sizes (between min and preferred when space is short) and share the rest by their flexible
// sizes; across it they fill or keep their size. "Control" makes the group set a child's size from
// what it asks for; "force expand" gives every child a flexible size of at least 1.
#include "engine/ui/LayoutGroup.h"

namespace rf::engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
  public:
    void DumpState(nlohmann::json& out) const override;

    float spacing() const { return spacing_; }
    void SetSpacing(float value);
    bool childForceExpandWidth() const { return forceExpand_[0]; }
    void SetChildForceExpandWidth(bool value) { SetFlag(forceExpand_[0], value); }
    bool childForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpandHeight(bool value) { SetFlag(forceExpand_[1], value); }
    bool childControlWidth() const { return control_[0]; }
    void SetChildControlWidth(bool value) { SetFlag(control_[0], value); }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlHeight(bool value) { SetFlag(control_[1], value); }
    bool reverseArrangement() const { return reverse_; }
    void SetReverseArrangement(bool value) { SetFlag(reverse_, value); }

  protected:
    HorizontalOrVerticalLayoutGroup() = default;
    HorizontalOrVerticalLayoutGroup(const HorizontalOrVerticalLayoutGroup&) = default;

    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

  private:
    void SetFlag(bool& flag, bool value);
    void GetChildSizes(RectTransform& child, int axis, float& min, float& preferred, float& flexible) const;

    float spacing_ = 0;
    bool forceExpand_[2] = {true, true};
    bool control_[2] = {true, true};
    bool reverse_ = false;
};

}  // namespace rf::engine
