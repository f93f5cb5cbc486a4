/*
 * Works out how many cells go in a line, reports the size that takes, and puts each child in its
 * cell. The horizontal input pass comes first, since the vertical one reads the resulting width
 * and the same rectChildren_ to count rows. Cell sizes are set in the horizontal layout pass and
 * positions in the vertical one, when width and height are both known.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace rf::engine {
namespace {

// Rounds up: 7 children in lines of 3 give (7 + 3 - 1) / 3 = 3 lines.
int CeilDiv(int a, int b) {
    return b <= 0 ? a : (a + b - 1) / b;
}

}  // namespace

std::unique_ptr<Component> GridLayoutGroup::Clone() const {
    return std::unique_ptr<Component>(new GridLayoutGroup(*this));
}

void GridLayoutGroup::DumpState(nlohmann::json& out) const {
    LayoutGroup::DumpState(out);
    out["cellSize"] = {{"x", cellSize_.x}, {"y", cellSize_.y}};
    out["spacing"] = {{"x", spacing_.x}, {"y", spacing_.y}};
    out["startCorner"] = static_cast<int>(startCorner_);
    out["startAxis"] = static_cast<int>(startAxis_);
    out["constraint"] = static_cast<int>(constraint_);
    out["constraintCount"] = constraintCount_;
}

// The setters of this class call SetDirty even when the value is unchanged.
void GridLayoutGroup::SetStartCorner(EGridCorner value) {
    startCorner_ = value;
    SetDirty();
}
void GridLayoutGroup::SetStartAxis(EGridAxis value) {
    startAxis_ = value;
    SetDirty();
}
void GridLayoutGroup::SetCellSize(Vector2 value) {
    cellSize_ = value;
    SetDirty();
}
void GridLayoutGroup::SetSpacing(Vector2 value) {
    spacing_ = value;
    SetDirty();
}
void GridLayoutGroup::SetConstraint(EGridConstraint value) {
    constraint_ = value;
    SetDirty();
}
void GridLayoutGroup::SetConstraintCount(int value) {
    // Kept at 1 or more because the count serves as a divisor and as a line length.
    constraintCount_ = std::max(1, value);
    SetDirty();
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    int count = static_cast<int>(rectChildren_.size());
    int minColumns = 1, preferredColumns = 1;
    if (constraint_ == EGridConstraint::FixedColumnCount) {
        minColumns = preferredColumns = constraintCount_;
    } else if (constraint_ == EGridConstraint::FixedRowCount) {
        minColumns = preferredColumns = CeilDiv(count, constraintCount_);
    } else {
        // Aims for a roughly square block: 10 children prefer ceil(3.16) = 4 columns, while the
        // minimum stays at 1.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    }
    // Each column brings a gap, so the one after the last is taken off: 4 columns of 100 with
    // spacing 10 and no padding give 4 * 110 - 10 = 430.
    float h = static_cast<float>(padding().horizontal());
    SetLayoutInputForAxis(h + (cellSize_.x + spacing_.x) * static_cast<float>(minColumns) - spacing_.x,
                          h + (cellSize_.x + spacing_.x) * static_cast<float>(preferredColumns) - spacing_.x,
                          -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
    int count = static_cast<int>(rectChildren_.size());
    int minRows = 1;
    if (constraint_ == EGridConstraint::FixedColumnCount) {
        minRows = CeilDiv(count, constraintCount_);
    } else if (constraint_ == EGridConstraint::FixedRowCount) {
        minRows = constraintCount_;
    } else {
        // The row count depends on the width the group has now, so the width must be settled
        // before this pass. The added spacing makes up for the gap the last cell lacks, and 0.001
        // keeps an exact fit from rounding down: width 320, cells of 100 and spacing 10 give
        // 330.001 / 110, so 3 per row.
        float width = rectTransform() ? rectTransform()->rect().width : 0;
        int perRow = std::max(
            1, static_cast<int>(
                   std::floor((width - static_cast<float>(padding().horizontal()) + spacing_.x + 0.001f) /
                              (cellSize_.x + spacing_.x))));
        minRows = CeilDiv(count, perRow);
    }
    float space = static_cast<float>(padding().vertical()) +
                  (cellSize_.y + spacing_.y) * static_cast<float>(minRows) - spacing_.y;
    // Minimum and preferred height are the same, as the rows cannot be squeezed.
    SetLayoutInputForAxis(space, space, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() {
    SetCellsAlongAxis(0);
}

void GridLayoutGroup::SetLayoutVertical() {
    SetCellsAlongAxis(1);
}

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
    int count = static_cast<int>(rectChildren_.size());
    if (axis == 0) {
        // Sizes first; positions need both axes and come with the vertical pass.
        for (RectTransform* child : rectChildren_) {
            child->SetAnchorMin({0, 1});
            child->SetAnchorMax({0, 1});
            child->SetSizeDelta(cellSize_);
        }
        return;
    }
    RectTransform* rect = rectTransform();
    // An empty group must stop here, as std::clamp below needs an upper bound of at least 1.
    if (!rect || count == 0) return;
    float width = rect->rect().width, height = rect->rect().height;
    int cellsX = 1, cellsY = 1;
    if (constraint_ == EGridConstraint::FixedColumnCount) {
        cellsX = constraintCount_;
        if (count > cellsX) cellsY = CeilDiv(count, cellsX);
    } else if (constraint_ == EGridConstraint::FixedRowCount) {
        cellsY = constraintCount_;
        if (count > cellsY) cellsX = CeilDiv(count, cellsY);
    } else {
        auto fit = [](float space, float cell, float gap, int padding) {
            if (cell + gap <= 0) return INT_MAX;
            return std::max(1, static_cast<int>(std::floor(
                                   (space - static_cast<float>(padding) + gap + 0.001f) / (cell + gap))));
        };
        cellsX = fit(width, cellSize_.x, spacing_.x, padding().horizontal());
        cellsY = fit(height, cellSize_.y, spacing_.y, padding().vertical());
    }
    // Relies on the order of EGridCorner: odd values are right corners, values from 2 up are lower
    // ones. LowerLeft is 2, giving cornerX 0 and cornerY 1.
    int cornerX = static_cast<int>(startCorner_) % 2;
    int cornerY = static_cast<int>(startCorner_) / 2;
    int perLine, actualX, actualY;
    if (startAxis_ == EGridAxis::Horizontal) {
        perLine = cellsX;
        // Limits the block to the children there are, so that empty cells do not upset the
        // alignment: 2 children where 3 fit make actualX 2.
        actualX = std::clamp(cellsX, 1, count);
        actualY = std::clamp(cellsY, 1, CeilDiv(count, perLine));
    } else {
        perLine = cellsY;
        actualY = std::clamp(cellsY, 1, count);
        actualX = std::clamp(cellsX, 1, CeilDiv(count, perLine));
    }
    Vector2 required{
        static_cast<float>(actualX) * cellSize_.x + static_cast<float>(actualX - 1) * spacing_.x,
        static_cast<float>(actualY) * cellSize_.y + static_cast<float>(actualY - 1) * spacing_.y};
    Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
    for (int i = 0; i < count; ++i) {
        int x, y;
        if (startAxis_ == EGridAxis::Horizontal) {
            x = i % perLine;
            y = i / perLine;
        } else {
            x = i / perLine;
            y = i % perLine;
        }
        // Mirrors the index within the block: with actualX 3, a right corner puts x = 0 in column
        // 2.
        if (cornerX == 1) x = actualX - 1 - x;
        if (cornerY == 1) y = actualY - 1 - y;
        RectTransform& child = *rectChildren_[static_cast<std::size_t>(i)];
        SetChildAlongAxis(child, 0, start.x + (cellSize_.x + spacing_.x) * static_cast<float>(x),
                          cellSize_.x);
        SetChildAlongAxis(child, 1, start.y + (cellSize_.y + spacing_.y) * static_cast<float>(y),
                          cellSize_.y);
    }
}

}  // namespace rf::engine
