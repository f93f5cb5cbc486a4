/*
 * Describes the UI components to a registry, so that each can be found by name and its settings
 * read and written by field name. Every entry gives a C++ type, its name and its base, followed by
 * the getter and setter pairs for its own fields. Kinds used as a base here are registered before
 * those that build on them, except Transform and Behaviour, which this function does not register.
 * Where a setter has a variant that does not call listeners, that one is bound.
 */
#include "engine/ui/UIKinds.h"

#include "engine/scenes/AssetFields.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace rf::engine {

void RegisterUIKinds(ComponentRegistry& kinds) {
    // The rectangle is exposed without a setter; to change it, write the anchors, pivot, size or
    // position. The lambda's deduced return type makes its result a copy, not a reference into the
    // component.
    kinds.Register<RectTransform>("RectTransform")
        .Base<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Field("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Field("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Field("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .ReadOnly("rect", [](const RectTransform& r) { return r.rect(); });
    // Only a getter is given for scaleFactor, so it can be read here but not assigned.
    kinds.Register<Canvas>("Canvas")
        .Base<Behaviour>()
        .Field("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting)
        .Field("referenceResolution", &Canvas::referenceResolution, &Canvas::SetReferenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, &Canvas::SetMatchWidthOrHeight)
        .ReadOnly("scaleFactor", &Canvas::scaleFactor);
    kinds.Register<CanvasGroup>("CanvasGroup")
        .Base<Behaviour>()
        .Field("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups);
    // Marked as not addable because it serves as the common base of Image, RawImage and Text
    // below, and holds the colour and raycast fields they share.
    kinds.Register<Graphic>("Graphic")
        .Base<Behaviour>()
        .NotAddable()
        .Field("color", &Graphic::color, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
    // A slider whose fill is an image of the Filled type writes fillAmount itself, so a value set
    // here lasts only until that slider next updates its visuals.
    kinds.Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite, &Image::SetSprite)
        .Field("type", &Image::type, &Image::SetType)
        .Field("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Field("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
    kinds.Register<RawImage>("RawImage")
        .Base<Graphic>()
        .Field("texture", &RawImage::texture, &RawImage::SetTexture)
        .Field("uvRect", &RawImage::uvRect, &RawImage::SetUvRect);
    // Line spacing, the overflow modes and best fit are not bound, so they can be changed only
    // from code. A negative fontSize is stored as 0 and reads back as such.
    kinds.Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text, &Text::SetText)
        .Field("font", &Text::font, &Text::SetFont)
        .Field("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Field("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
        .Field("alignment", &Text::alignment, &Text::SetAlignment)
        .Field("supportRichText", &Text::supportRichText, &Text::SetSupportRichText);
    kinds.Register<Mask>("Mask").Base<Behaviour>().Field("showMaskGraphic", &Mask::showMaskGraphic,
                                                         &Mask::SetShowMaskGraphic);
    kinds.Register<RectMask2D>("RectMask2D").Base<Behaviour>();
    // The distance goes through the clamping setter, so 900 written on an axis reads back as 600.
    // useGraphicAlpha appears in the state dump but is not a field here.
    kinds.Register<Shadow>("Shadow")
        .Base<Behaviour>()
        .Field("effectColor", &Shadow::effectColor, &Shadow::SetEffectColor)
        .Field("effectDistance", &Shadow::effectDistance, &Shadow::SetEffectDistance);
    // Names Shadow as its base and binds nothing more, so the effect colour and distance are
    // declared once.
    kinds.Register<Outline>("Outline").Base<Shadow>();
    // Unlike Graphic, this base is not marked as not addable, so it can also be used by itself.
    kinds.Register<Selectable>("Selectable")
        .Base<Behaviour>()
        .Field("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Field("transition", &Selectable::transition, &Selectable::SetTransition)
        .Field("targetGraphic", &Selectable::targetGraphic, &Selectable::SetTargetGraphic);
    kinds.Register<Button>("Button").Base<Selectable>();
    // The setter only stores the flag. Clearing it while every toggle is off turns none on; that
    // waits for EnsureValidState, which Start calls.
    kinds.Register<ToggleGroup>("ToggleGroup")
        .Base<Behaviour>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff);
    // The setters keep the three fields in agreement in either order: SetGraphic shows the current
    // state, and an active toggle that is on reports itself when given a group. Writing isOn calls
    // no listeners, but joining a group that way does call those of the toggles it switches off.
    kinds.Register<Toggle>("Toggle")
        .Base<Selectable>()
        .Field("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
        .Field("graphic", &Toggle::graphic, &Toggle::SetGraphic)
        .Field("group", &Toggle::group, &Toggle::SetGroup);
    // The order of writing matters for value, which is clamped to the range in force at that
    // moment: 50 written while the range is still 0 to 1 is stored as 1, and raising maxValue
    // afterwards does not bring it back. Writing value calls no listeners, but a bound or
    // wholeNumbers that forces the value to change does.
    kinds.Register<Slider>("Slider")
        .Base<Selectable>()
        .Field("fillRect", &Slider::fillRect, &Slider::SetFillRect)
        .Field("handleRect", &Slider::handleRect, &Slider::SetHandleRect)
        .Field("direction", &Slider::direction, &Slider::SetDirection)
        .Field("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Field("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Field("value", &Slider::value, &Slider::SetValueWithoutNotify);
    // The getter is called templateRect because template is a C++ keyword; the field name is a
    // string and can use the word.
    kinds.Register<Dropdown>("Dropdown")
        .Base<Selectable>()
        .Field("template", &Dropdown::templateRect, &Dropdown::SetTemplate)
        .Field("captionText", &Dropdown::captionText, &Dropdown::SetCaptionText)
        .Field("itemText", &Dropdown::itemText, &Dropdown::SetItemText)
        .Field("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);
    // As with the toggle, slider and dropdown, the content is written through the variant without
    // notification, so loading a field does not look like user input.
    kinds.Register<InputField>("InputField")
        .Base<Selectable>()
        .Field("textComponent", &InputField::textComponent, &InputField::SetTextComponent)
        .Field("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
        .Field("text", &InputField::text, &InputField::SetTextWithoutNotify);
    kinds.Register<ScrollRect>("ScrollRect")
        .Base<Behaviour>()
        .Field("content", &ScrollRect::content, &ScrollRect::SetContent)
        .Field("viewport", &ScrollRect::viewport, &ScrollRect::SetViewport)
        .Field("horizontal", &ScrollRect::horizontal, &ScrollRect::SetHorizontal)
        .Field("vertical", &ScrollRect::vertical, &ScrollRect::SetVertical);
    kinds.Register<LayoutElement>("LayoutElement")
        .Base<Behaviour>()
        .Field("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout);
    // Not addable; it carries childAlignment for the row, column and grid kinds below.
    kinds.Register<LayoutGroup>("LayoutGroup")
        .Base<Behaviour>()
        .NotAddable()
        .Field("childAlignment", &LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment);
    // A second base level, also not addable, that gives rows and columns their common spacing
    // field.
    kinds.Register<HorizontalOrVerticalLayoutGroup>("HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .NotAddable()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing,
               &HorizontalOrVerticalLayoutGroup::SetSpacing);
    kinds.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    kinds.Register<VerticalLayoutGroup>("VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    // Built directly on LayoutGroup, so it binds a spacing of its own and takes none from the row
    // and column base.
    kinds.Register<GridLayoutGroup>("GridLayoutGroup")
        .Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize, &GridLayoutGroup::SetCellSize)
        .Field("spacing", &GridLayoutGroup::spacing, &GridLayoutGroup::SetSpacing);
    kinds.Register<ContentSizeFitter>("ContentSizeFitter")
        .Base<Behaviour>()
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit, &ContentSizeFitter::SetHorizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit, &ContentSizeFitter::SetVerticalFit);
    // A slider clears useDragThreshold on its own drag events, so this distance is not meant to
    // delay them.
    kinds.Register<EventSystem>("EventSystem")
        .Base<Behaviour>()
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold);
}

}  // namespace rf::engine
