#pragma once
// Children in cells of one size, row by row or column by column from a start corner, as many per line
// as fit (or a fixed number of columns or rows), the block aligned by the child alignment.
#include "engine/ui/LayoutGroup.h"

namespace rf::engine {

enum class EGridCorner : unsigned char { UpperLeft, UpperRight, LowerLeft, LowerRight };
enum class EGridAxis : unsigned char { Horizontal, Vertical };
enum class EGridConstraint : unsigned char { Flexible, FixedColumnCount, FixedRowCount };

class GridLayoutGroup : public LayoutGroup {
  public:
    GridLayoutGroup() = default;
    const char* KindName() const override { return "GridLayoutGroup"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    EGridCorner startCorner() const { return startCorner_; }
    void SetStartCorner(EGridCorner value);
    EGridAxis startAxis() const { return startAxis_; }
    void SetStartAxis(EGridAxis value);
    Vector2 cellSize() const { return cellSize_; }
    void SetCellSize(Vector2 value);
    Vector2 spacing() const { return spacing_; }
    void SetSpacing(Vector2 value);
    EGridConstraint constraint() const { return constraint_; }
    void SetConstraint(EGridConstraint value);
    // At least 1.
    int constraintCount() const { return constraintCount_; }
    void SetConstraintCount(int value);

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

  protected:
    GridLayoutGroup(const GridLayoutGroup&) = default;

  private:
    void SetCellsAlongAxis(int axis);

    EGridCorner startCorner_ = EGridCorner::UpperLeft;
    EGridAxis startAxis_ = EGridAxis::Horizontal;
    Vector2 cellSize_{100, 100};
    Vector2 spacing_{0, 0};
    EGridConstraint constraint_ = EGridConstraint::Flexible;
    int constraintCount_ = 2;
};

}  // namespace rf::engine
