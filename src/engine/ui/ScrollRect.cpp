/*
 * Slides a content rectangle behind a viewport and converts between its anchored position and a
 * 0..1 scroll value per axis. Drags and the wheel both end in MoveContentTo, which writes the
 * position first, then measures the result with GetBounds and, unless movement is unrestricted,
 * pulls it back through SetNormalizedPosition. Measuring happens in the viewport's local space. No
 * scroll value is stored: the content's anchored position is the state. OnDrag depends on the
 * start points OnBeginDrag records.
 */
#include "engine/ui/ScrollRect.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/CloneMap.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

// Copies settings and references only. Velocity, the drag state and the value-changed signal start
// fresh, so a copy made in mid-drag is not dragging.
ScrollRect::ScrollRect(const ScrollRect& other)
    : Behaviour(other),
      content_(other.content_),
      viewport_(other.viewport_),
      horizontal_(other.horizontal_),
      vertical_(other.vertical_),
      movementType_(other.movementType_),
      elasticity_(other.elasticity_),
      inertia_(other.inertia_),
      decelerationRate_(other.decelerationRate_),
      scrollSensitivity_(other.scrollSensitivity_) {}

std::unique_ptr<Component> ScrollRect::Clone() const {
    // Plain new, because std::make_unique could not reach the protected copy constructor.
    return std::unique_ptr<Component>(new ScrollRect(*this));
}

// Until this runs, a copy still refers to the content and viewport of the object it was copied
// from.
void ScrollRect::RemapReferences(const CloneMap& map) {
    content_ = map.Remap(content_);
    viewport_ = map.Remap(viewport_);
}

void ScrollRect::DumpState(nlohmann::json& out) const {
    out["horizontal"] = horizontal_;
    out["vertical"] = vertical_;
    out["movementType"] = static_cast<int>(movementType_);
    out["scrollSensitivity"] = scrollSensitivity_;
    Vector2 n = normalizedPosition();
    out["normalizedPosition"] = {{"x", n.x}, {"y", n.y}};
}

RectTransform* ScrollRect::viewport() const {
    // May be null when no viewport is set and the own transform is a plain one, so callers test
    // the result.
    if (RectTransform* v = viewport_.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

bool ScrollRect::GetBounds(Bounds& view, Bounds& content) const {
    RectTransform* v = viewport();
    RectTransform* c = content_.Get();
    if (!v || !c) return false;
    const Rect& vr = v->rect();
    view = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, so the first corner sets all four limits. Taking all corners gives the
    // enclosing box even when the content is rotated against the viewport.
    content = {{inf, inf}, {-inf, -inf}};
    for (const Vector3& corner : c->GetWorldCorners()) {
        Vector3 local = v->InverseTransformPoint(corner);
        content.min[0] = std::min(content.min[0], local.x);
        content.min[1] = std::min(content.min[1], local.y);
        content.max[0] = std::max(content.max[0], local.x);
        content.max[1] = std::max(content.max[1], local.y);
    }
    return true;
}

float ScrollRect::NormalizedPosition(int axis) const {
    Bounds view, content;
    if (!GetBounds(view, content)) return 0;
    float contentSize = content.max[axis] - content.min[axis];
    float viewSize = view.max[axis] - view.min[axis];
    // Content that fits has no range to divide by, so the answer is only 0 or 1. Otherwise, with a
    // view of 0..100 and content of -50..250, the result is 50 / 200 = 0.25.
    if (contentSize <= viewSize) return view.min[axis] > content.min[axis] ? 1.0f : 0.0f;
    return (view.min[axis] - content.min[axis]) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    // The axes move one after the other, so a listener called for x can still see the old y.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    Bounds view, content;
    RectTransform* c = content_.Get();
    if (!GetBounds(view, content) || !c) return;
    float hidden = (content.max[axis] - content.min[axis]) - (view.max[axis] - view.min[axis]);
    // Inverse of the division in NormalizedPosition: view 0..100, content 300 long and value 1 put
    // the content's lower edge at -200.
    float wantedMin = view.min[axis] - value * hidden;
    float offset = wantedMin - content.min[axis];
    // Offsets under a hundredth of a viewport unit count as already there: no move and no
    // notification.
    if (std::fabs(offset) < 0.01f) return;
    // The content's offset in the viewport's space, turned into its parent's units.
    Vector2 position = c->anchoredPosition();
    // Maps one viewport unit through world space into the parent's space. If it spans 2 parent
    // units, an offset of 10 becomes 20.
    float scale = 1;
    if (RectTransform* v = viewport()) {
        Vector3 a =
            c->parent() ? c->parent()->InverseTransformPoint(v->TransformPoint({0, 0, 0})) : Vector3{};
        Vector3 b =
            c->parent() ? c->parent()->InverseTransformPoint(v->TransformPoint({1, 1, 0})) : Vector3{1, 1, 0};
        scale = axis == 0 ? b.x - a.x : b.y - a.y;
    }
    (axis == 0 ? position.x : position.y) += offset * scale;
    c->SetAnchoredPosition(position);
    onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::MoveContentTo(Vector2 position) {
    RectTransform* c = content_.Get();
    if (!c) return;
    Vector2 old = c->anchoredPosition();
    if (!horizontal_) position.x = old.x;
    if (!vertical_) position.y = old.y;
    c->SetAnchoredPosition(position);
    // The clamp works on the measured layout, so the position has to be written before it.
    if (movementType_ != EMovementType::Unrestricted) {
        Vector2 n = normalizedPosition();
        Bounds view, content;
        GetBounds(view, content);
        for (int axis = 0; axis < 2; ++axis) {
            float hidden = (content.max[axis] - content.min[axis]) - (view.max[axis] - view.min[axis]);
            float value = axis == 0 ? n.x : n.y;
            // Content that fits goes to the left or the top. A 40 high content in a view of 0..100
            // has hidden = -60, and value 1 then puts it at 60..100.
            float clamped = hidden <= 0 ? (axis == 0 ? 0.0f : 1.0f) : std::clamp(value, 0.0f, 1.0f);
            // Fitting content is sent on whatever its value, since 0 or 1 does not tell whether it
            // is aligned.
            if (hidden <= 0 || value != clamped) SetNormalizedPosition(clamped, axis);
        }
    }
    if (!(c->anchoredPosition() == old)) onValueChanged_.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left || !isActiveAndEnabled()) return;
    RectTransform* v = viewport();
    RectTransform* c = content_.Get();
    if (!v || !c) return;
    pointerStartLocal_ = v->ScreenPointToLocal(eventData.position);
    contentStartPosition_ = c->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    if (!dragging_ || eventData.button != EPointerButton::Left || !isActiveAndEnabled()) return;
    RectTransform* v = viewport();
    if (!v) return;
    Vector2 local = v->ScreenPointToLocal(eventData.position);
    // Measured from the start of the drag, not the last event, so steps cut off by the clamp do
    // not add up.
    MoveContentTo(contentStartPosition_ + (local - pointerStartLocal_));
}

void ScrollRect::OnEndDrag(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& eventData) {
    RectTransform* c = content_.Get();
    if (!isActiveAndEnabled() || !c) return;
    Vector2 delta = eventData.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y = -delta.y;
    if (vertical_ && !horizontal_) {
        // With one axis enabled, the larger delta drives it: (3, -1) becomes (0, 3) for a vertical
        // list, so a sideways wheel still scrolls.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal_ && !vertical_) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    MoveContentTo(c->anchoredPosition() + delta * scrollSensitivity_);
}

}  // namespace rf::engine
