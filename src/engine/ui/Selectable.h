#pragma once
// The base of every widget the user can work: whether it is interactable (also through canvas
// groups), its visual state (normal, highlighted, pressed, selected, disabled) shown by tinting the
// target graphic or swapping its sprite, and navigation to the neighbouring selectable by the arrow
// keys (automatic by direction, along one axis, explicit or none).
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/EventHandlers.h"

namespace rf::engine {

class Graphic;
class Image;
class RectTransform;

enum class ESelectionState : unsigned char { Normal, Highlighted, Pressed, Selected, Disabled };
enum class ETransition : unsigned char { None, ColorTint, SpriteSwap };
enum class ENavigationMode : unsigned char {
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4
};

class Selectable;

struct Navigation {
    ENavigationMode mode = ENavigationMode::Automatic;
    Ref<Selectable> selectOnUp;
    Ref<Selectable> selectOnDown;
    Ref<Selectable> selectOnLeft;
    Ref<Selectable> selectOnRight;
};

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
  public:
    Selectable() = default;
    const char* KindName() const override { return "Selectable"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;
    void RemapReferences(const CloneMap& map) override;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable and allowed by every canvas group above.
    bool IsInteractable() const;
    ETransition transition() const { return transition_; }
    void SetTransition(ETransition value);
    const ColorBlock& colors() const { return colors_; }
    void SetColors(const ColorBlock& value);
    const SpriteState& spriteState() const { return spriteState_; }
    void SetSpriteState(const SpriteState& value);
    Graphic* targetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* value);
    Image* image() const;
    const Navigation& navigation() const { return navigation_; }
    void SetNavigation(const Navigation& value) { navigation_ = value; }

    ESelectionState currentSelectionState() const;
    bool IsHighlighted() const { return isPointerInside_; }
    bool IsPressed() const { return isPointerDown_; }

    // The neighbour in a direction (world space), by the rule of the navigation mode.
    Selectable* FindSelectable(Vector3 direction) const;
    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnMove(AxisEventData& eventData) override;

  protected:
    Selectable(const Selectable& other);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Shows the current state on the target graphic.
    void ApplyState();
    virtual void DoStateTransition(ESelectionState state);

  private:
    void Navigate(AxisEventData& eventData, Selectable* target);

    bool interactable_ = true;
    ETransition transition_ = ETransition::ColorTint;
    ColorBlock colors_;
    SpriteState spriteState_;
    Ref<Graphic> targetGraphic_;
    Navigation navigation_;
    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;
};

}  // namespace rf::engine
