/*
 * Derives a rectangle and its local position from anchors, pivot, size delta and anchored
 * position, measured against the parent's rectangle. Setters only mark results as stale, here and
 * in the rectangles below, and Refresh computes them later from the parent down. Size and anchor
 * changes also mark the layout for a rebuild, and changes of parent, order or enabled state mark
 * the parent's. Writing a local position goes the other way and is stored as a change of the
 * anchored position.
 */
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

nlohmann::json Vec2Json(Vector2 v) {
    return {{"x", v.x}, {"y", v.y}};
}

float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Uses Find, which can return null, so a rectangle can change while there is no UI runtime.
void Touch() {
    if (UIRuntime* ui = UIRuntime::Find()) ui->Invalidate();
}

}  // namespace

RectTransform::RectTransform(const RectTransform& other)
    : Transform(other),
      anchorMin_(other.anchorMin_),
      anchorMax_(other.anchorMax_),
      pivot_(other.pivot_),
      sizeDelta_(other.sizeDelta_),
      anchoredPosition_(other.anchoredPosition_) {
    // The local position depends on the parent the copy ends up under, so it has to be derived
    // again.
    localPositionStale_ = true;
}

std::unique_ptr<Component> RectTransform::Clone() const {
    return std::unique_ptr<Component>(new RectTransform(*this));
}

void RectTransform::DumpState(nlohmann::json& out) const {
    Transform::DumpState(out);
    out["anchorMin"] = Vec2Json(anchorMin_);
    out["anchorMax"] = Vec2Json(anchorMax_);
    out["pivot"] = Vec2Json(pivot_);
    out["sizeDelta"] = Vec2Json(sizeDelta_);
    out["anchoredPosition"] = Vec2Json(anchoredPosition_);
    const Rect& r = rect();
    out["rect"] = {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}};
}

void RectTransform::SetAnchorMin(Vector2 value) {
    if (value == anchorMin_) return;
    anchorMin_ = value;
    OnRectChanged();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    if (value == anchorMax_) return;
    anchorMax_ = value;
    OnRectChanged();
}

void RectTransform::SetPivot(Vector2 value) {
    if (value == pivot_) return;
    pivot_ = value;
    OnRectChanged();
}

void RectTransform::SetSizeDelta(Vector2 value) {
    if (value == sizeDelta_) return;
    sizeDelta_ = value;
    OnRectChanged();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    if (value == anchoredPosition_) return;
    anchoredPosition_ = value;
    // Moving changes neither this rectangle's size nor those below it, so only the position goes
    // stale and no layout is marked.
    localPositionStale_ = true;
    Touch();
}

void RectTransform::SetAnchoredPosition3D(Vector3 value) {
    SetAnchoredPosition({value.x, value.y});
    // Anchors do not determine z, so it is stored directly.
    if (localPosition_.z != value.z) {
        localPosition_.z = value.z;
        Touch();
    }
}

// The lower-left corner measured from the lower-left anchor. Position 10, size delta 100 and pivot
// 0.5 give 10 - 50 = -40.
Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x),
            anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}

// Moves the lower-left corner and keeps the upper-right one. Raising the offset by 20 in the
// example above makes the size 80 and the position 20, so offsetMax stays 20 + 40 = 60.
void RectTransform::SetOffsetMin(Vector2 value) {
    Vector2 offset = value - offsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(
        {anchoredPosition_.x + offset.x * (1 - pivot_.x), anchoredPosition_.y + offset.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vector2 value) {
    Vector2 offset = value - offsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    // Shifting by the pivot's share of the growth keeps offsetMin where it was.
    SetAnchoredPosition(
        {anchoredPosition_.x + offset.x * pivot_.x, anchoredPosition_.y + offset.y * pivot_.y});
}

RectTransform* RectTransform::parentRect() const {
    return dynamic_cast<RectTransform*>(parent());
}

void RectTransform::Refresh() const {
    Rect parentRectValue;
    // Under a plain transform, or with no parent, the default Rect stands in for the parent's.
    if (RectTransform* p = parentRect()) parentRectValue = p->rect();
    Vector2 span = anchorMax_ - anchorMin_;
    // The anchors' share of the parent plus the size delta: a parent 200 wide, anchors at 0.25 and
    // 0.75 and a delta of 20 give 100 + 20 = 120.
    float width = parentRectValue.width * span.x + sizeDelta_.x;
    float height = parentRectValue.height * span.y + sizeDelta_.y;
    // The pivot is the local origin, so with pivot 0.5 that width starts at x = -60.
    rect_ = Rect(-pivot_.x * width, -pivot_.y * height, width, height);
    // The point between the anchors that the pivot is measured from. If the parent above starts at
    // -100, it is -100 + 200 * (0.25 + 0.5 * 0.5) = 0.
    float refX = parentRectValue.x + parentRectValue.width * (anchorMin_.x + span.x * pivot_.x);
    float refY = parentRectValue.y + parentRectValue.height * (anchorMin_.y + span.y * pivot_.y);
    localPosition_.x = refX + anchoredPosition_.x;
    localPosition_.y = refY + anchoredPosition_.y;
    rectDirty_ = false;
    localPositionStale_ = false;
}

void RectTransform::MarkDirty() {
    // A stale rectangle has only stale rectangles below it (refreshing goes top down), so the walk
    // stops there; a plain transform in between starts a new root of its own.
    if (rectDirty_ && localPositionStale_) return;
    // The check above needs both flags, because SetAnchoredPosition makes the position stale while
    // the rectangles below may still be current.
    rectDirty_ = true;
    localPositionStale_ = true;
    for (int i = 0; i < childCount(); ++i)
        if (auto* child = dynamic_cast<RectTransform*>(GetChild(i))) child->MarkDirty();
}

void RectTransform::OnRectChanged() {
    // Our own rectangle must be recomputed even when the subtree reads stale already.
    rectDirty_ = false;
    // With both flags cleared, MarkDirty cannot return early and does walk the children.
    localPositionStale_ = false;
    MarkDirty();
    Touch();
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::MarkParentLayout() const {
    if (RectTransform* p = parentRect()) LayoutRebuilder::MarkLayoutForRebuild(p);
}

void RectTransform::Awake() {
    Touch();
}

void RectTransform::OnEnable() {
    Touch();
    MarkParentLayout();
}

void RectTransform::OnDisable() {
    Touch();
    MarkParentLayout();
}

void RectTransform::OnLocalChanged() {
    Touch();
}

void RectTransform::StoreLocalPosition(Vector3 value) {
    // The difference below is only right if localPosition_ matches the current anchors and parent.
    if (rectDirty_ || localPositionStale_) Refresh();
    // Carries the move into the anchored position, so a later Refresh arrives at the same place:
    // from local x 30 and anchored x 10, storing 50 makes the anchored x 30.
    anchoredPosition_.x += value.x - localPosition_.x;
    anchoredPosition_.y += value.y - localPosition_.y;
    localPosition_ = value;
}

void RectTransform::OnParentChanged(Transform* oldParent) {
    // Size and position both depend on the parent's rectangle, so they are marked afresh whatever
    // their state. Both the parent that lost the child and the one that gained it need a new
    // layout.
    rectDirty_ = false;
    localPositionStale_ = false;
    MarkDirty();
    Touch();
    if (auto* old = dynamic_cast<RectTransform*>(oldParent)) LayoutRebuilder::MarkLayoutForRebuild(old);
    MarkParentLayout();
}

void RectTransform::OnSiblingOrderChanged() {
    Touch();
    MarkParentLayout();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect& r = rect();
    // The order is lower left, upper left, upper right, lower right.
    return {Vector3{r.x, r.y, 0}, Vector3{r.x, r.y + r.height, 0}, Vector3{r.x + r.width, r.y + r.height, 0},
            Vector3{r.x + r.width, r.y, 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    for (auto& c : corners) c = TransformPoint(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(EAxis axis, float size) {
    int a = static_cast<int>(axis);
    Vector2 parentSize;
    if (RectTransform* p = parentRect()) parentSize = p->size();
    Vector2 delta = sizeDelta_;
    // Solves the width formula in Refresh for the size delta: for a size of 150 in a parent of 200
    // with anchors 0.5 apart, 150 - 100 = 50.
    At(delta, a) = size - Get(parentSize, a) * (Get(anchorMax_, a) - Get(anchorMin_, a));
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(ERectEdge edge, float inset, float size) {
    int axis = (edge == ERectEdge::Top || edge == ERectEdge::Bottom) ? 1 : 0;
    bool end = edge == ERectEdge::Top || edge == ERectEdge::Right;
    float anchorValue = end ? 1.0f : 0.0f;
    Vector2 min = anchorMin_, max = anchorMax_;
    // Both anchors go to the chosen edge, so on this axis the size delta is the size itself; the
    // other axis keeps its values.
    At(min, axis) = anchorValue;
    At(max, axis) = anchorValue;
    SetAnchorMin(min);
    SetAnchorMax(max);
    Vector2 delta = sizeDelta_;
    At(delta, axis) = size;
    SetSizeDelta(delta);
    Vector2 position = anchoredPosition_;
    // Places the pivot so that the near side lies inset from the edge. With inset 10, size 100 and
    // pivot 0.5 it is 60 from the left edge, or -60 from the right one.
    At(position, axis) = end ? -inset - size * (1 - Get(pivot_, axis)) : inset + size * Get(pivot_, axis);
    SetAnchoredPosition(position);
}

Vector2 RectTransform::ScreenPointToLocal(Vector2 screen) const {
    // Screen coordinates are taken directly as world coordinates at z = 0.
    Vector3 local = InverseTransformPoint({screen.x, screen.y, 0});
    return {local.x, local.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 p = ScreenPointToLocal(screen);
    const Rect& r = rect();
    // The lower and left sides count as inside, the upper and right ones do not, so rectangles
    // that share an edge do not both claim a point on it.
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace rf::engine
