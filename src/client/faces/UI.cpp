// The UI toolkit's classes as the scripts see them: rectangles, graphics and the widgets.
#include "client/faces/bind.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;
using script::Class;

void RegisterUI(script::State& state) {
    Class<RectTransform>(state, "RectTransform")
        .Base<Transform>()
        .Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
        .Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
        .Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
        .Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
        .Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition")
        .Property("rect", [](RectTransform& r) { return r.rect(); });
    Class<Canvas>(state, "Canvas")
        .Base<Behaviour>()
        .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder");
    Class<Graphic>(state, "Graphic")
        .Base<Behaviour>()
        .Property<&Graphic::color, &Graphic::SetColor>("color")
        .Property<&Graphic::raycastTarget, &Graphic::SetRaycastTarget>("raycastTarget");
    Class<Image>(state, "Image")
        .Base<Graphic>()
        .Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount");
    Class<RawImage>(state, "RawImage").Base<Graphic>();
    Class<Text>(state, "Text")
        .Base<Graphic>()
        .Property(
            "text", [](Text& t) { return t.text(); }, [](Text& t, std::string v) { t.SetText(std::move(v)); })
        .Property<&Text::fontSize, &Text::SetFontSize>("fontSize");
    Class<Shadow>(state, "Shadow")
        .Base<Behaviour>()
        .Property<&Shadow::effectColor, &Shadow::SetEffectColor>("effectColor");
    Class<Selectable>(state, "Selectable")
        .Base<Behaviour>()
        .Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable");
    Class<Slider>(state, "Slider")
        .Base<Selectable>()
        .Property<&Slider::value, &Slider::SetValue>("value")
        .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
        .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
        .Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue");
    Class<InputField>(state, "InputField")
        .Base<Selectable>()
        .Property(
            "text", [](InputField& f) { return f.text(); },
            [](InputField& f, std::string v) { f.SetText(std::move(v)); });
    Class<Dropdown>(state, "Dropdown").Base<Selectable>();
}

}  // namespace rf::faces
