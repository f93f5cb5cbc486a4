/*
 * Reduces pointer, selection and interactable changes to one visual state, and finds the neighbour
 * for a directional move. The event handlers set flags for pointer inside, pointer down and
 * selected, then call ApplyState, which derives the state and has DoStateTransition show it on the
 * target graphic. The selection itself belongs to the event system; hasSelection_ only mirrors it.
 * Enabling registers the widget with UIRuntime, whose list FindSelectable searches, and disabling
 * removes it.
 */
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

// Alpha is scaled with the colour and nothing is clamped: alpha 0.502 with a multiplier of 2 gives
// 1.004.
Color Scaled(Color c, float m) {
    return {c.r * m, c.g * m, c.b * m, c.a * m};
}

// The point of a rectangle's edge in a direction from its centre (local space).
Vector3 PointOnRectEdge(const RectTransform* rect, Vector2 dir) {
    // Without a rectangle the local origin stands in, so the search starts at the transform's
    // position.
    if (!rect) return {};
    if (dir.x != 0 || dir.y != 0) {
        // Dividing by the larger component pushes the direction out to the border of a square:
        // (0.6, 0.8) becomes (0.75, 1), which on a 200 by 100 rectangle is 75 right of and 50
        // above the centre. A zero direction skips the division and gives the centre.
        float m = std::max(std::fabs(dir.x), std::fabs(dir.y));
        dir = {dir.x / m, dir.y / m};
    }
    const Rect& r = rect->rect();
    return {r.x + r.width * 0.5f + r.width * dir.x * 0.5f, r.y + r.height * 0.5f + r.height * dir.y * 0.5f,
            0};
}

}  // namespace

// The pointer and selection flags are left out, so a copy does not start out pressed or selected
// because its source was.
Selectable::Selectable(const Selectable& other)
    : Behaviour(other),
      interactable_(other.interactable_),
      transition_(other.transition_),
      colors_(other.colors_),
      spriteState_(other.spriteState_),
      targetGraphic_(other.targetGraphic_),
      navigation_(other.navigation_) {}

// A derived widget needs its own override, or cloning it would yield a bare Selectable.
std::unique_ptr<Component> Selectable::Clone() const {
    return std::unique_ptr<Component>(new Selectable(*this));
}

// The explicit neighbours are remapped along with the graphic; otherwise navigation in a cloned
// group could lead back to the source's widgets. A new reference field belongs here and in the
// copy constructor.
void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic_ = map.Remap(targetGraphic_);
    navigation_.selectOnUp = map.Remap(navigation_.selectOnUp);
    navigation_.selectOnDown = map.Remap(navigation_.selectOnDown);
    navigation_.selectOnLeft = map.Remap(navigation_.selectOnLeft);
    navigation_.selectOnRight = map.Remap(navigation_.selectOnRight);
}

void Selectable::DumpState(nlohmann::json& out) const {
    out["interactable"] = interactable_;
    out["transition"] = static_cast<int>(transition_);
    out["navigation"] = static_cast<int>(navigation_.mode);
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!interactable_) {
        // A widget that stops being interactable gives up the selection, but only if it holds it,
        // so another object's selection is left alone.
        if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    ApplyState();
}

bool Selectable::IsInteractable() const {
    // A component without a game object counts as not interactable and so shows as Disabled.
    return interactable_ && gameObject() && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::SetTransition(ETransition value) {
    transition_ = value;
    ApplyState();
}

void Selectable::SetColors(const ColorBlock& value) {
    colors_ = value;
    ApplyState();
}

void Selectable::SetSpriteState(const SpriteState& value) {
    spriteState_ = value;
    ApplyState();
}

void Selectable::SetTargetGraphic(Graphic* value) {
    targetGraphic_ = Ref<Graphic>(value);
    ApplyState();
}

Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic_.Get());
}

// The order of the tests is the priority. A selected widget held down shows Pressed, and after
// release Selected, even with the pointer still over it; Highlighted appears only when neither
// applies.
ESelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return ESelectionState::Disabled;
    if (isPointerDown_) return ESelectionState::Pressed;
    if (hasSelection_) return ESelectionState::Selected;
    if (isPointerInside_) return ESelectionState::Highlighted;
    return ESelectionState::Normal;
}

void Selectable::Awake() {
    // A graphic assigned beforehand wins; the one on the same object is only a fallback.
    if (!targetGraphic_.Get()) targetGraphic_ = Ref<Graphic>(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    UIRuntime::Get().AddSelectable(this);
    // OnDisable cleared the flag, so a selection the event system still holds, or gained
    // meanwhile, is read back here.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        hasSelection_ = true;
    ApplyState();
}

void Selectable::OnDisable() {
    if (UIRuntime* ui = UIRuntime::Find()) ui->RemoveSelectable(this);
    // Clearing the flags before ApplyState leaves the graphic in Normal or Disabled, and no old
    // press or hover returns on the next enable.
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    ApplyState();
}

void Selectable::ApplyState() {
    DoStateTransition(currentSelectionState());
}

// Virtual, so a derived widget can show states its own way while the choice of state stays in
// currentSelectionState. Without a target graphic, or with transition None, nothing is drawn
// differently.
void Selectable::DoStateTransition(ESelectionState state) {
    Graphic* target = targetGraphic_.Get();
    if (!target) return;
    if (transition_ == ETransition::ColorTint) {
        Color c = colors_.normalColor;
        switch (state) {
            case ESelectionState::Normal:
                c = colors_.normalColor;
                break;
            case ESelectionState::Highlighted:
                c = colors_.highlightedColor;
                break;
            case ESelectionState::Pressed:
                c = colors_.pressedColor;
                break;
            case ESelectionState::Selected:
                c = colors_.selectedColor;
                break;
            case ESelectionState::Disabled:
                c = colors_.disabledColor;
                break;
        }
        target->SetTintColor(Scaled(c, colors_.colorMultiplier));
    } else if (transition_ == ETransition::SpriteSwap) {
        Image* img = image();
        if (!img) return;
        std::shared_ptr<Sprite> sprite;
        switch (state) {
            case ESelectionState::Highlighted:
                sprite = spriteState_.highlightedSprite;
                break;
            case ESelectionState::Pressed:
                sprite = spriteState_.pressedSprite;
                break;
            case ESelectionState::Selected:
                sprite = spriteState_.selectedSprite;
                break;
            case ESelectionState::Disabled:
                sprite = spriteState_.disabledSprite;
                break;
            // Normal has no sprite of its own, so the override is set to null, as it is for a
            // state whose sprite is unassigned.
            default:
                break;
        }
        img->SetOverrideSprite(sprite);
    }
}

Selectable* Selectable::FindSelectable(Vector3 dir) const {
    dir = dir.Normalized();
    const Transform* t = transform();
    // The direction is in world space but the rectangle is local, so it is turned back by the
    // rotation to find the edge point, which then goes to world space.
    Vector3 localDir = t->rotation().Inverse() * dir;
    Vector3 from =
        t->TransformPoint(PointOnRectEdge(dynamic_cast<const RectTransform*>(t), {localDir.x, localDir.y}));
    float best = -std::numeric_limits<float>::infinity();
    Selectable* pick = nullptr;
    UIRuntime* ui = UIRuntime::Find();
    if (!ui) return nullptr;
    for (Selectable* s : ui->Selectables()) {
        // Mode None takes a widget out of the search as a target, as well as stopping its own
        // moves.
        if (s == this || !s->IsInteractable() || s->navigation_.mode == ENavigationMode::None) continue;
        auto* rect = dynamic_cast<const RectTransform*>(s->transform());
        Vector3 centre = rect ? Vector3{rect->rect().x + rect->rect().width * 0.5f,
                                        rect->rect().y + rect->rect().height * 0.5f, 0}
                              : Vector3{};
        Vector3 to = s->transform()->TransformPoint(centre) - from;
        float dot = Vector3::Dot(dir, to);
        // Drops whatever lies behind or exactly sideways, and also a zero distance, which would
        // divide by zero below.
        if (dot <= 0) continue;
        // With a unit direction this is the cosine of the angle over the distance, so near and
        // straight ahead win: a centre 100 ahead scores 100 / 10000 = 0.01, one 100 ahead and 100
        // aside 100 / 20000 = 0.005. On a tie the earlier one in the list stays.
        float score = dot / Vector3::Dot(to, to);
        if (score > best) {
            best = score;
            pick = s;
        }
    }
    return pick;
}

Selectable* Selectable::FindSelectableOnLeft() const {
    // An explicit neighbour is returned as assigned; when it is null there is no search in its
    // place.
    if (navigation_.mode == ENavigationMode::Explicit) return navigation_.selectOnLeft.Get();
    // The modes are bit flags: Automatic (3) contains Horizontal (1) and Vertical (2), while
    // Explicit (4) contains neither and must be handled before. Left is the widget's own left, so
    // one turned a quarter anticlockwise searches downwards in world space.
    if (static_cast<int>(navigation_.mode) & static_cast<int>(ENavigationMode::Horizontal))
        return FindSelectable(transform()->rotation() * Vector3{-1, 0, 0});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation_.mode == ENavigationMode::Explicit) return navigation_.selectOnRight.Get();
    if (static_cast<int>(navigation_.mode) & static_cast<int>(ENavigationMode::Horizontal))
        return FindSelectable(transform()->rotation() * Vector3{1, 0, 0});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation_.mode == ENavigationMode::Explicit) return navigation_.selectOnUp.Get();
    // Horizontal mode fails this test (1 & 2 = 0), so an upward move finds nothing and the
    // selection stays.
    if (static_cast<int>(navigation_.mode) & static_cast<int>(ENavigationMode::Vertical))
        return FindSelectable(transform()->rotation() * Vector3{0, 1, 0});
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation_.mode == ENavigationMode::Explicit) return navigation_.selectOnDown.Get();
    if (static_cast<int>(navigation_.mode) & static_cast<int>(ENavigationMode::Vertical))
        return FindSelectable(transform()->rotation() * Vector3{0, -1, 0});
    return nullptr;
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A call made while a selection change is under way is dropped, not queued.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

void Selectable::Navigate(AxisEventData& eventData, Selectable* target) {
    // Explicit neighbours bypass the registered list, so one may be inactive; then, as with null,
    // the selection stays put.
    if (target && target->isActiveAndEnabled()) eventData.SetSelectedObject(target->gameObject());
}

void Selectable::OnMove(AxisEventData& eventData) {
    switch (eventData.moveDir) {
        case EMoveDirection::Right:
            Navigate(eventData, FindSelectableOnRight());
            break;
        case EMoveDirection::Up:
            Navigate(eventData, FindSelectableOnUp());
            break;
        case EMoveDirection::Left:
            Navigate(eventData, FindSelectableOnLeft());
            break;
        case EMoveDirection::Down:
            Navigate(eventData, FindSelectableOnDown());
            break;
        case EMoveDirection::None:
            break;
    }
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.button != EPointerButton::Left) return;
    // Selection happens before the press flag is set, and a widget with navigation None is pressed
    // without being selected.
    if (IsInteractable() && navigation_.mode != ENavigationMode::None && eventData.eventSystem())
        eventData.eventSystem()->SetSelectedGameObject(gameObject(), &eventData);
    // Set even when not interactable; the state still comes out as Disabled, because that is
    // tested first.
    isPointerDown_ = true;
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    // Releasing another button during a left press leaves the widget Pressed.
    if (eventData.button != EPointerButton::Left) return;
    isPointerDown_ = false;
    ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // Leaving while the button is held changes nothing visible, since Pressed outranks the hover.
    isPointerInside_ = false;
    ApplyState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    ApplyState();
}

void Selectable::OnDeselect(BaseEventData&) {
    // With the pointer still inside, the widget falls back to Highlighted, not Normal.
    hasSelection_ = false;
    ApplyState();
}

}  // namespace rf::engine
