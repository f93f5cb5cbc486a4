#pragma once
// A transform with a rectangle laid out inside its parent's rectangle. Anchors (normalized points of
// the parent's rectangle) and the size delta give the size; the pivot is the point of the rectangle the
// transform sits on, placed at the anchored position from the anchors' reference point. The rectangle
// is computed when asked and kept until something above it changes: a change here marks this subtree,
// so a parent's change re-lays its children. The local position follows the anchors the same way.
// Under a screen-space canvas, world space is screen pixels with y up.
#include <array>

#include "engine/Math.h"
#include "engine/Transform.h"

namespace rf::engine {

enum class EAxis : unsigned char { Horizontal = 0, Vertical = 1 };
enum class ERectEdge : unsigned char { Left, Right, Top, Bottom };

class RectTransform : public Transform {
  public:
    RectTransform() = default;

    const char* KindName() const override { return "RectTransform"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 value);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 value);
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 value);
    Vector3 anchoredPosition3D() const {
        return {anchoredPosition_.x, anchoredPosition_.y, localPosition_.z};
    }
    void SetAnchoredPosition3D(Vector3 value);
    // The lower-left corner relative to the lower-left anchor, and the upper-right to the upper-right.
    Vector2 offsetMin() const;
    void SetOffsetMin(Vector2 value);
    Vector2 offsetMax() const;
    void SetOffsetMax(Vector2 value);

    // The rectangle in local space (the pivot at the origin).
    const Rect& rect() const {
        if (rectDirty_) Refresh();
        return rect_;
    }
    Vector2 size() const { return {rect().width, rect().height}; }
    // Lower-left, upper-left, upper-right, lower-right.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;

    // Sets the size along an axis keeping the anchors (the size delta takes up the difference).
    void SetSizeWithCurrentAnchors(EAxis axis, float size);
    // Anchors this rectangle to one parent edge at inset from it with the given size along that axis.
    void SetInsetAndSizeFromParentEdge(ERectEdge edge, float inset, float size);

    // The parent as a rectangle; null under a plain transform or at the root.
    RectTransform* parentRect() const;

    // Screen pixels (y up) into this rectangle's local space, and the containment test masks use.
    Vector2 ScreenPointToLocal(Vector2 screen) const;
    bool ContainsScreenPoint(Vector2 screen) const;

  protected:
    RectTransform(const RectTransform& other);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void RefreshLocalPosition() const override { Refresh(); }
    void OnLocalChanged() override;
    void StoreLocalPosition(Vector3 value) override;
    void OnParentChanged(Transform* oldParent) override;
    void OnSiblingOrderChanged() override;

  private:
    // Recomputes the rectangle and the local position from the parent's rectangle.
    void Refresh() const;
    // Marks this rectangle and every rectangle below it stale.
    void MarkDirty();
    // The size or shape changed: stale below, the ray cast cache and the layouts that depend on it.
    void OnRectChanged();
    void MarkParentLayout() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    Vector2 anchoredPosition_{0.0f, 0.0f};
    mutable Rect rect_;
    mutable bool rectDirty_ = true;
};

}  // namespace rf::engine
