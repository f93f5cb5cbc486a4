#pragma once
// A viewport onto a larger content rectangle. The normalized position (0..1 per axis, 0 = left /
// bottom) says which part shows; setting it moves the content, and the scroll wheel and drags move it
// along the enabled axes, kept inside the bounds unless unrestricted. On-value-changed hears every
// move. Inertia and elastic springing back come with the drawn widgets; until then the elastic mode
// clamps like the clamped one.
#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Signal.h"

namespace rf::engine {

class RectTransform;

enum class EMovementType : unsigned char { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    ScrollRect() = default;
    const char* KindName() const override { return "ScrollRect"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    RectTransform* content() const { return content_.Get(); }
    void SetContent(RectTransform* value) { content_ = Ref<RectTransform>(value); }
    // The scroll rect's own rectangle when not set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* value) { viewport_ = Ref<RectTransform>(value); }
    bool horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    EMovementType movementType() const { return movementType_; }
    void SetMovementType(EMovementType value) { movementType_ = value; }
    float elasticity() const { return elasticity_; }
    void SetElasticity(float value) { elasticity_ = value; }
    bool inertia() const { return inertia_; }
    void SetInertia(bool value) { inertia_ = value; }
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float value) { decelerationRate_ = value; }
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float value) { scrollSensitivity_ = value; }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 value) { velocity_ = value; }

    Vector2 normalizedPosition() const {
        return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
    }
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // Stops a movement in progress.
    void StopMovement() { velocity_ = {}; }

    Signal<Vector2>& onValueChanged() { return onValueChanged_; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    bool IsDragging() const { return dragging_; }

  protected:
    ScrollRect(const ScrollRect& other);

  private:
    struct Bounds {
        float min[2], max[2];
    };
    // The content's and the viewport's extents in the viewport's local space.
    bool GetBounds(Bounds& view, Bounds& content) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);
    // Moves the content to an anchored position, clamped by the movement type; notifies on a change.
    void MoveContentTo(Vector2 position);

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    EMovementType movementType_ = EMovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 1.0f;
    Vector2 velocity_;
    Signal<Vector2> onValueChanged_;
    bool dragging_ = false;
    Vector2 pointerStartLocal_;
    Vector2 contentStartPosition_;
};

}  // namespace rf::engine
