// The UI toolkit's classes as the scripts see them: rectangles, canvases, graphics, the widgets and
// their events, layout, sprites and textures, and the event system.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/faces/SignalFace.h"
#include "client/faces/bind.h"
#include "engine/assets/SpriteAsset.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "script/Class.h"
#include "script/LuaValue.h"
#include "script/ScriptError.h"
#include "script/Stack.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;
using script::Class;
using script::LuaValue;

namespace {

using ClickFace = SignalFace<>;
using BoolFace = SignalFace<bool>;
using FloatFace = SignalFace<float>;
using IntFace = SignalFace<int>;
using TextFace = SignalFace<const std::string&>;
using Vector2Face = SignalFace<Vector2>;

// Wraps a widget's signal for the script; the argument types are deduced from the signal, which
// picks the matching face class. The owner has to be the object that holds the signal, because the
// face keeps a plain pointer to the signal and relies on the owner reference to tell when that
// pointer is dead.
template <typename... Args>
std::shared_ptr<SignalFace<Args...>> FaceOf(Object& owner, Signal<Args...>& signal) {
    // Two reads of the same event give two separate face objects over one signal, so a listener
    // added through the first can be removed through the second. A face kept after its widget is
    // destroyed throws "object was destroyed" on use.
    return std::make_shared<SignalFace<Args...>>(&owner, signal);
}

// Binds one face class under its own script name. Each argument list is a separate C++ type with
// its own member functions, so it needs its own call; the `template` keywords are required because
// Class<Face> depends on the template parameter.
template <typename Face>
void BindSignal(script::State& state, const char* name) {
    Class<Face>(state, name)
        .template Base<Object>()
        .template Method<&Face::AddListener>("AddListener")
        .template Method<&Face::RemoveListener>("RemoveListener")
        .template Method<&Face::RemoveAllListeners>("RemoveAllListeners")
        .template Method<&Face::Invoke>("Invoke")
        .template Method<&Face::GetListenerCount>("GetListenerCount");
}

// A sprite argument: an engine sprite, a bundle's sprite (shown over the bundle's texture) or nil.
std::shared_ptr<Sprite> SpriteArg(const LuaValue& v) {
    // The checks run from nil to engine sprite to bundle sprite, and the first match decides.
    // Image's two sprite setters and the dropdown options share this function, so they accept the
    // same values.
    lua_State* L = v.Thread();
    // Nil is a valid argument and means no sprite: `image.sprite = nil` hands a null pointer to
    // SetSprite.
    if (v.IsNil()) return nullptr;
    using SpriteStack = script::Stack<std::shared_ptr<Sprite>>;
    using AssetStack = script::Stack<std::shared_ptr<SpriteAsset>>;
    // Score only tests whether the value fits, with a negative result for no match, so Get is
    // reached just for a value of the right kind.
    if (SpriteStack::Score(L, v.Index()) >= 0) return SpriteStack::Get(L, v.Index());
    if (AssetStack::Score(L, v.Index()) >= 0) {
        auto asset = AssetStack::Get(L, v.Index());
        // The setter receives a Sprite made from the asset, not the asset itself. An asset pointer
        // that turns out null counts as no sprite.
        return asset ? Sprite::FromAsset(*asset) : nullptr;
    }
    // The message names the Lua type, so a number gives "a Sprite expected, got number".
    throw script::ScriptError(std::string("a Sprite expected, got ") + lua_typename(L, v.Type()));
}

// Dropdown options: each entry a string (the text) or a table {text=, image=}.
OptionData OptionArg(lua_State* L, int idx) {
    // Expects idx to be an absolute stack index: the fields pushed below would shift a negative
    // one. Each push is matched by a pop, so on a normal return the stack is as high as it was on
    // entry.
    OptionData option;
    // Tests the actual type and not whether the value converts to a string, so a bare number is no
    // option and ends in the error below.
    if (lua_type(L, idx) == LUA_TSTRING) {
        option.text = lua_tostring(L, idx);
        return option;
    }
    if (lua_type(L, idx) != LUA_TTABLE)
        throw script::ScriptError("an option (a string or {text=, image=}) expected");
    lua_getfield(L, idx, "text");
    // A missing text, or one that is not a string, is no error: the option keeps the text it was
    // created with. For {text=5} the type is number, so the 5 is not taken over.
    if (lua_type(L, -1) == LUA_TSTRING) option.text = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_getfield(L, idx, "image");
    // Takes the absolute position of the pushed field, because SpriteArg reads the value by index
    // and may call code that uses the stack.
    int image = lua_gettop(L);
    // Has to come before the pop, while the value is still on the stack. A missing image reads as
    // nil and becomes a null sprite, so {text="High"} is a complete option; a value of another
    // kind throws from SpriteArg.
    option.image = SpriteArg(LuaValue(L, image));
    lua_pop(L, 1);
    return option;
}
// Reads the whole list into a local vector before the caller passes anything to the dropdown, so
// an entry that throws halfway leaves the dropdown's options as they were. An empty table gives an
// empty vector.
std::vector<OptionData> OptionsArg(const LuaValue& list) {
    lua_State* L = list.Thread();
    if (list.Type() != LUA_TTABLE) throw script::ScriptError("a list of options expected");
    std::vector<OptionData> options;
    // lua_objlen is the raw length of the array part in use; with nil holes in the list Lua may
    // report any border, so scripts should pass lists without gaps.
    const int n = static_cast<int>(lua_objlen(L, list.Index()));
    // Lua lists start at 1, hence the inclusive upper end. For {"Low", {text="High"}} n is 2:
    // entry 1 takes the string branch, entry 2 the table branch, and both end up without an image.
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, list.Index(), i);
        // The entry just pushed is on top, so lua_gettop gives the absolute index OptionArg needs.
        options.push_back(OptionArg(L, lua_gettop(L)));
        // Drops the entry before the next round; without it the stack would grow by one slot per
        // option.
        lua_pop(L, 1);
    }
    return options;
}
// The options as a fresh array of {text=, image=} tables.
struct OptionList {
    // The struct exists to give this list a type of its own, so the Stack specialisation further
    // down can decide how it looks in Lua. It has a Push but no Get: lists coming from scripts are
    // read by OptionsArg.
    std::vector<OptionData> options;
};

// Corners as four Vector3 tables; filled into the given table too (1 to 4), as a script that passes
// its own array expects.
std::vector<Vector3> Corners(const std::array<Vector3, 4>& corners) {
    // Turns the fixed array into a vector, the form in which the corner methods return their
    // result to the script.
    return {corners.begin(), corners.end()};
}

}  // namespace

}  // namespace rf::faces

namespace rf::script {
// A RectOffset as a plain table {left=, right=, top=, bottom=} (missing fields are 0).
template <>
struct Stack<engine::RectOffset> {
    // Scores the value as a table without naming the fields; their contents are looked at in Get.
    static int Score(lua_State* L, int idx) { return FieldReader::TableScore(L, idx); }
    static engine::RectOffset Get(lua_State* L, int idx) {
        const char* expected = "RectOffset {left=, right=, top=, bottom=}";
        FieldReader::Check(L, idx, expected);
        auto field = [&](const char* name) {
            // The final true allows a field to be absent. The cast cuts fractions off towards
            // zero, so 7.9 becomes 7 and -7.9 becomes -7.
            return static_cast<int>(FieldReader::Number(L, idx, name, expected, true));
        };
        // The order is left, right, top, bottom, as in the error text, and differs from the left,
        // bottom, right, top order of a sprite's border. Mixing them up would still compile.
        return engine::RectOffset{field("left"), field("right"), field("top"), field("bottom")};
    }
    // Leaves a new table on the stack, detached from the C++ value. Setting a field of
    // `group.padding` therefore changes only that table; the script has to assign the table back
    // to reach the layout group.
    static int Push(lua_State* L, const engine::RectOffset& v) {
        lua_createtable(L, 0, 4);
        FieldReader::Set(L, "left", v.left);
        FieldReader::Set(L, "right", v.right);
        FieldReader::Set(L, "top", v.top);
        FieldReader::Set(L, "bottom", v.bottom);
        return 1;
    }
};

// This specialisation and the one for RectOffset stand ahead of RegisterUI because C++ wants an
// explicit specialisation declared before the first use that would instantiate the template. That
// is why rf::faces is closed above and opened again below.
template <>
struct Stack<faces::OptionList> {
    static int Push(lua_State* L, const faces::OptionList& list) {
        // Reserves the array slots up front; the entries are filled in from 1, and an empty option
        // list still gives a table rather than nil.
        lua_createtable(L, static_cast<int>(list.options.size()), 0);
        int i = 1;
        for (const auto& option : list.options) {
            lua_createtable(L, 0, 2);
            // Passes the length along with the data, so the text need not end at its first zero
            // byte.
            lua_pushlstring(L, option.text.data(), option.text.size());
            // Pops the text and stores it in the entry table, which lies just below it at -2. The
            // image follows the same pattern, leaving the entry on top again.
            lua_setfield(L, -2, "text");
            Stack<std::shared_ptr<engine::Sprite>>::Push(L, option.image);
            lua_setfield(L, -2, "image");
            // With both fields set, the entry is on top and the list below it. Storing pops the
            // entry, so the list is on top when the next round starts and when the function
            // returns.
            lua_rawseti(L, -2, i++);
        }
        // The count of values pushed: the finished list.
        return 1;
    }
};
}  // namespace rf::script

namespace rf::faces {

// Binds the toolkit's classes into one script state: event faces first, then rectangles, canvases,
// graphics, widgets, layout, textures and sprites, and the event system. Bases come before the
// classes built on them, while Transform, Behaviour, Object and Asset, which are bases here too,
// are bound by RegisterScene and RegisterAssets.
void RegisterUI(script::State& state) {
    // One class per argument list used by the event properties below. A widget whose signal has a
    // new argument list needs another face alias and another BindSignal line, as FaceOf would
    // otherwise return a type with no binding here.
    BindSignal<ClickFace>(state, "UnityEvent");
    BindSignal<BoolFace>(state, "UnityEvent_bool");
    BindSignal<FloatFace>(state, "UnityEvent_float");
    BindSignal<IntFace>(state, "UnityEvent_int");
    BindSignal<TextFace>(state, "UnityEvent_string");
    BindSignal<Vector2Face>(state, "UnityEvent_Vector2");

    // Adds the anchor-based layout members to what Transform already offers. Axis and Edge supply
    // the named values for the two sizing methods, while `rect` is bound without a setter: a
    // script changes it through anchors, offsets, sizeDelta or those methods.
    Class<RectTransform>(state, "RectTransform")
        .Base<Transform>()
        .Enum<EAxis>("Axis", {{"Horizontal", EAxis::Horizontal}, {"Vertical", EAxis::Vertical}})
        .Enum<ERectEdge>("Edge", {{"Left", ERectEdge::Left},
                                  {"Right", ERectEdge::Right},
                                  {"Top", ERectEdge::Top},
                                  {"Bottom", ERectEdge::Bottom}})
        .Property<&RectTransform::anchorMin, &RectTransform::SetAnchorMin>("anchorMin")
        .Property<&RectTransform::anchorMax, &RectTransform::SetAnchorMax>("anchorMax")
        .Property<&RectTransform::pivot, &RectTransform::SetPivot>("pivot")
        .Property<&RectTransform::sizeDelta, &RectTransform::SetSizeDelta>("sizeDelta")
        .Property<&RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition>("anchoredPosition")
        .Property<&RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D>(
            "anchoredPosition3D")
        .Property<&RectTransform::offsetMin, &RectTransform::SetOffsetMin>("offsetMin")
        .Property<&RectTransform::offsetMax, &RectTransform::SetOffsetMax>("offsetMax")
        .Property("rect", [](RectTransform& r) { return r.rect(); })
        .Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
        .Method<&RectTransform::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
        .Method("GetWorldCorners", [](RectTransform& r) { return Corners(r.GetWorldCorners()); })
        .Method("GetWorldCorners",
                [](RectTransform& r, LuaValue out) {
                    // The engine's answer is worked out once and used twice, for the caller's
                    // table and for the return value.
                    auto corners = r.GetWorldCorners();
                    if (out.Type() != LUA_TTABLE)
                        throw script::ScriptError("GetWorldCorners: a table expected");
                    // Shifts from C++ to Lua counting: corners[0] lands in out[1] and corners[3]
                    // in out[4]. Entries beyond 4 in the caller's table stay untouched.
                    for (int i = 0; i < 4; ++i) {
                        // Puts the corner on top of the stack; the lua_rawseti after it stores it
                        // and pops it again, so the stack is level after each round. The raw store
                        // does not run metamethods of the given table.
                        script::Stack<Vector3>::Push(out.Thread(), corners[i]);
                        lua_rawseti(out.Thread(), out.Index(), i + 1);
                    }
                    // The returned list is a new one, not the table passed in, so a script can use
                    // either and later changes to one do not show in the other.
                    return Corners(corners);
                })
        .Method("GetLocalCorners", [](RectTransform& r) { return Corners(r.GetLocalCorners()); })
        .Method<&RectTransform::ContainsScreenPoint>("ContainsScreenPoint")
        .Method<&RectTransform::ScreenPointToLocal>("ScreenPointToLocal");

    // The sorting and scaling inputs can be set; scaleFactor, isRootCanvas and rootCanvas have
    // getters only, as answers the canvas gives.
    Class<Canvas>(state, "Canvas")
        .Base<Behaviour>()
        .Property<&Canvas::sortingOrder, &Canvas::SetSortingOrder>("sortingOrder")
        .Property<&Canvas::overrideSorting, &Canvas::SetOverrideSorting>("overrideSorting")
        .Property<&Canvas::referenceResolution, &Canvas::SetReferenceResolution>("referenceResolution")
        .Property<&Canvas::matchWidthOrHeight, &Canvas::SetMatchWidthOrHeight>("matchWidthOrHeight")
        .Property<&Canvas::scaleFactor>("scaleFactor")
        .Property<&Canvas::isRootCanvas>("isRootCanvas")
        .Property<&Canvas::rootCanvas>("rootCanvas");
    Class<CanvasGroup>(state, "CanvasGroup")
        .Base<Behaviour>()
        .Property<&CanvasGroup::alpha, &CanvasGroup::SetAlpha>("alpha")
        .Property<&CanvasGroup::interactable, &CanvasGroup::SetInteractable>("interactable")
        .Property<&CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts>("blocksRaycasts")
        .Property<&CanvasGroup::ignoreParentGroups, &CanvasGroup::SetIgnoreParentGroups>(
            "ignoreParentGroups");

    // The common base of Image, RawImage and Text: color, raycastTarget, rectTransform and canvas
    // reach those three through it and are not bound again there. The last two have no setter.
    Class<Graphic>(state, "Graphic")
        .Base<Behaviour>()
        .Property<&Graphic::color, &Graphic::SetColor>("color")
        .Property<&Graphic::raycastTarget, &Graphic::SetRaycastTarget>("raycastTarget")
        .Property<&Graphic::rectTransform>("rectTransform")
        .Property<&Graphic::canvas>("canvas");
    // Both sprite setters take a raw Lua value instead of a Sprite so that SpriteArg can also
    // accept nil and a bundle's SpriteAsset. Note the case: `Type` and `FillMethod` are the enum
    // tables on the class, `type` and `fillMethod` the properties of an image.
    Class<Image>(state, "Image")
        .Base<Graphic>()
        .Enum<EImageType>("Type", {{"Simple", EImageType::Simple},
                                   {"Sliced", EImageType::Sliced},
                                   {"Tiled", EImageType::Tiled},
                                   {"Filled", EImageType::Filled}})
        .Enum<EFillMethod>("FillMethod", {{"Horizontal", EFillMethod::Horizontal},
                                          {"Vertical", EFillMethod::Vertical},
                                          {"Radial90", EFillMethod::Radial90},
                                          {"Radial180", EFillMethod::Radial180},
                                          {"Radial360", EFillMethod::Radial360}})
        .Property(
            "sprite", [](Image& i) { return i.sprite(); },
            [](Image& i, LuaValue v) { i.SetSprite(SpriteArg(v)); })
        .Property(
            "overrideSprite", [](Image& i) { return i.overrideSprite(); },
            [](Image& i, LuaValue v) { i.SetOverrideSprite(SpriteArg(v)); })
        .Property<&Image::type, &Image::SetType>("type")
        .Property<&Image::preserveAspect, &Image::SetPreserveAspect>("preserveAspect")
        .Property<&Image::fillCenter, &Image::SetFillCenter>("fillCenter")
        .Property<&Image::fillMethod, &Image::SetFillMethod>("fillMethod")
        .Property<&Image::fillAmount, &Image::SetFillAmount>("fillAmount")
        .Property<&Image::fillClockwise, &Image::SetFillClockwise>("fillClockwise")
        .Property<&Image::fillOrigin, &Image::SetFillOrigin>("fillOrigin")
        .Method<&Image::SetNativeSize>("SetNativeSize");
    // Shows a texture directly, so its setter is typed as Texture and does not pass through
    // SpriteArg; a sprite is not converted here.
    Class<RawImage>(state, "RawImage")
        .Base<Graphic>()
        .Property(
            "texture", [](RawImage& r) { return r.texture(); },
            [](RawImage& r, std::shared_ptr<Texture> t) { r.SetTexture(std::move(t)); })
        .Property<&RawImage::uvRect, &RawImage::SetUvRect>("uvRect")
        .Method<&RawImage::SetNativeSize>("SetNativeSize");
    // The preferred sizes are read-only results. The text setter takes its string by value and
    // moves it on, which saves a second copy.
    Class<Text>(state, "Text")
        .Base<Graphic>()
        .Property(
            "text", [](Text& t) { return t.text(); }, [](Text& t, std::string v) { t.SetText(std::move(v)); })
        .Property<&Text::fontSize, &Text::SetFontSize>("fontSize")
        .Property<&Text::fontStyle, &Text::SetFontStyle>("fontStyle")
        .Property<&Text::alignment, &Text::SetAlignment>("alignment")
        .Property<&Text::lineSpacing, &Text::SetLineSpacing>("lineSpacing")
        .Property<&Text::supportRichText, &Text::SetSupportRichText>("supportRichText")
        .Property<&Text::horizontalOverflow, &Text::SetHorizontalOverflow>("horizontalOverflow")
        .Property<&Text::verticalOverflow, &Text::SetVerticalOverflow>("verticalOverflow")
        .Property<&Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit>("resizeTextForBestFit")
        .Property<&Text::preferredWidth>("preferredWidth")
        .Property<&Text::preferredHeight>("preferredHeight");
    Class<Shadow>(state, "Shadow")
        .Base<Behaviour>()
        .Property<&Shadow::effectColor, &Shadow::SetEffectColor>("effectColor");

    // Holds what Button, Toggle, Slider, Dropdown and InputField share, so a member added here
    // shows up on all five. `interactable` is the settable property, IsInteractable a method that
    // asks the widget; `image` has no setter, unlike targetGraphic.
    Class<Selectable>(state, "Selectable")
        .Base<Behaviour>()
        .Property<&Selectable::interactable, &Selectable::SetInteractable>("interactable")
        .Property<&Selectable::targetGraphic, &Selectable::SetTargetGraphic>("targetGraphic")
        .Property<&Selectable::image>("image")
        .Method<&Selectable::IsInteractable>("IsInteractable")
        .Method<&Selectable::Select>("Select");
    Class<Button>(state, "Button").Base<Selectable>().Property("onClick", [](Button& b) {
        // The button is passed as owner together with its own signal, the pairing FaceOf depends
        // on. The event properties of the other widgets follow the same form and have no setter,
        // so a script cannot replace an event, only change its listeners.
        return FaceOf(b, b.onClick());
    });
    // Assigning `isOn` goes through SetIsOn. The variant without notification is a method because
    // an assignment has no room for a second choice; Slider and Dropdown do the same for `value`,
    // InputField for `text`.
    Class<Toggle>(state, "Toggle")
        .Base<Selectable>()
        .Property<&Toggle::isOn, &Toggle::SetIsOn>("isOn")
        .Method<&Toggle::SetIsOnWithoutNotify>("SetIsOnWithoutNotify")
        .Property<&Toggle::graphic, &Toggle::SetGraphic>("graphic")
        .Property<&Toggle::group, &Toggle::SetGroup>("group")
        .Property("onValueChanged", [](Toggle& t) { return FaceOf(t, t.onValueChanged()); });
    // SetAllTogglesOff without an argument passes true for notify; a script that wants the toggles
    // cleared quietly passes false.
    Class<ToggleGroup>(state, "ToggleGroup")
        .Base<Behaviour>()
        .Property<&ToggleGroup::allowSwitchOff, &ToggleGroup::SetAllowSwitchOff>("allowSwitchOff")
        .Method<&ToggleGroup::AnyTogglesOn>("AnyTogglesOn")
        .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(true); })
        .Method("SetAllTogglesOff", [](ToggleGroup& g, bool notify) { g.SetAllTogglesOff(notify); });
    // `value` and `normalizedValue` each have their own setter in the slider, and the limits are
    // properties too, so a script can move the range as well as the position.
    Class<Slider>(state, "Slider")
        .Base<Selectable>()
        .Property<&Slider::value, &Slider::SetValue>("value")
        .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify")
        .Property<&Slider::minValue, &Slider::SetMinValue>("minValue")
        .Property<&Slider::maxValue, &Slider::SetMaxValue>("maxValue")
        .Property<&Slider::wholeNumbers, &Slider::SetWholeNumbers>("wholeNumbers")
        .Property<&Slider::direction, &Slider::SetDirection>("direction")
        .Property<&Slider::normalizedValue, &Slider::SetNormalizedValue>("normalizedValue")
        .Property<&Slider::fillRect, &Slider::SetFillRect>("fillRect")
        .Property<&Slider::handleRect, &Slider::SetHandleRect>("handleRect")
        .Property("onValueChanged", [](Slider& s) { return FaceOf(s, s.onValueChanged()); });
    // Reading `options` builds a new table from a copy, so table.insert(d.options, "x") does not
    // reach the dropdown. A script assigns a whole list or calls AddOptions; both go through
    // OptionsArg and accept the same entries. `template` is called templateRect on the C++ side,
    // where the word is reserved, and `expanded` is read-only, changed through Show and Hide.
    Class<Dropdown>(state, "Dropdown")
        .Base<Selectable>()
        .Property<&Dropdown::value, &Dropdown::SetValue>("value")
        .Method<&Dropdown::SetValueWithoutNotify>("SetValueWithoutNotify")
        .Property(
            "options", [](Dropdown& d) { return OptionList{d.options()}; },
            [](Dropdown& d, LuaValue v) { d.SetOptions(OptionsArg(v)); })
        .Method("AddOptions", [](Dropdown& d, LuaValue v) { d.AddOptions(OptionsArg(v)); })
        .Method<&Dropdown::ClearOptions>("ClearOptions")
        .Method<&Dropdown::RefreshShownValue>("RefreshShownValue")
        .Method<&Dropdown::Show>("Show")
        .Method<&Dropdown::Hide>("Hide")
        .Property<&Dropdown::IsExpanded>("expanded")
        .Property<&Dropdown::captionText, &Dropdown::SetCaptionText>("captionText")
        .Property<&Dropdown::itemText, &Dropdown::SetItemText>("itemText")
        .Property<&Dropdown::templateRect, &Dropdown::SetTemplate>("template")
        .Property("onValueChanged", [](Dropdown& d) { return FaceOf(d, d.onValueChanged()); });
    // Offers two events, onValueChanged and onEndEdit, each with a face over its own signal, so a
    // listener added to one is not in the other's list. `isFocused` has no setter; focus is asked
    // for and given up with ActivateInputField and DeactivateInputField.
    Class<InputField>(state, "InputField")
        .Base<Selectable>()
        .Property(
            "text", [](InputField& f) { return f.text(); },
            [](InputField& f, std::string v) { f.SetText(std::move(v)); })
        .Method("SetTextWithoutNotify",
                [](InputField& f, std::string v) { f.SetTextWithoutNotify(std::move(v)); })
        .Property<&InputField::characterLimit, &InputField::SetCharacterLimit>("characterLimit")
        .Property<&InputField::contentType, &InputField::SetContentType>("contentType")
        .Property<&InputField::lineType, &InputField::SetLineType>("lineType")
        .Property<&InputField::readOnly, &InputField::SetReadOnly>("readOnly")
        .Property<&InputField::textComponent, &InputField::SetTextComponent>("textComponent")
        .Property<&InputField::placeholder, &InputField::SetPlaceholder>("placeholder")
        .Property<&InputField::isFocused>("isFocused")
        .Method<&InputField::ActivateInputField>("ActivateInputField")
        .Method<&InputField::DeactivateInputField>("DeactivateInputField")
        .Property("onValueChanged", [](InputField& f) { return FaceOf(f, f.onValueChanged()); })
        .Property("onEndEdit", [](InputField& f) { return FaceOf(f, f.onEndEdit()); });
    // The scroll position can be set as a pair through normalizedPosition or one axis at a time
    // through the two properties after it. The base is Behaviour and not Selectable, so
    // `interactable` is not among the members it inherits.
    Class<ScrollRect>(state, "ScrollRect")
        .Base<Behaviour>()
        .Property<&ScrollRect::content, &ScrollRect::SetContent>("content")
        .Property<&ScrollRect::viewport, &ScrollRect::SetViewport>("viewport")
        .Property<&ScrollRect::horizontal, &ScrollRect::SetHorizontal>("horizontal")
        .Property<&ScrollRect::vertical, &ScrollRect::SetVertical>("vertical")
        .Property<&ScrollRect::movementType, &ScrollRect::SetMovementType>("movementType")
        .Property<&ScrollRect::elasticity, &ScrollRect::SetElasticity>("elasticity")
        .Property<&ScrollRect::inertia, &ScrollRect::SetInertia>("inertia")
        .Property<&ScrollRect::decelerationRate, &ScrollRect::SetDecelerationRate>("decelerationRate")
        .Property<&ScrollRect::scrollSensitivity, &ScrollRect::SetScrollSensitivity>("scrollSensitivity")
        .Property<&ScrollRect::velocity, &ScrollRect::SetVelocity>("velocity")
        .Property(
            "normalizedPosition", [](ScrollRect& s) { return s.normalizedPosition(); },
            [](ScrollRect& s, Vector2 v) { s.SetNormalizedPosition(v); })
        .Property<&ScrollRect::horizontalNormalizedPosition, &ScrollRect::SetHorizontalNormalizedPosition>(
            "horizontalNormalizedPosition")
        .Property<&ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition>(
            "verticalNormalizedPosition")
        .Method<&ScrollRect::StopMovement>("StopMovement")
        .Property("onValueChanged", [](ScrollRect& s) { return FaceOf(s, s.onValueChanged()); });

    // The padding crosses over as the plain table made by Stack<RectOffset>. To change one side a
    // script reads it, edits it and writes it back: `local p = g.padding; p.left = 10; g.padding =
    // p`. The preferred sizes are read-only.
    Class<LayoutGroup>(state, "LayoutGroup")
        .Base<Behaviour>()
        .Property<&LayoutGroup::padding, &LayoutGroup::SetPadding>("padding")
        .Property<&LayoutGroup::childAlignment, &LayoutGroup::SetChildAlignment>("childAlignment")
        .Property<&LayoutGroup::preferredWidth>("preferredWidth")
        .Property<&LayoutGroup::preferredHeight>("preferredHeight");
    // Carries what rows and columns have in common; the two concrete groups below are bound on top
    // of it and add no members.
    Class<HorizontalOrVerticalLayoutGroup>(state, "HorizontalOrVerticalLayoutGroup")
        .Base<LayoutGroup>()
        .Property<&HorizontalOrVerticalLayoutGroup::spacing, &HorizontalOrVerticalLayoutGroup::SetSpacing>(
            "spacing")
        .Property<&HorizontalOrVerticalLayoutGroup::childForceExpandWidth,
                  &HorizontalOrVerticalLayoutGroup::SetChildForceExpandWidth>("childForceExpandWidth")
        .Property<&HorizontalOrVerticalLayoutGroup::childForceExpandHeight,
                  &HorizontalOrVerticalLayoutGroup::SetChildForceExpandHeight>("childForceExpandHeight")
        .Property<&HorizontalOrVerticalLayoutGroup::childControlWidth,
                  &HorizontalOrVerticalLayoutGroup::SetChildControlWidth>("childControlWidth")
        .Property<&HorizontalOrVerticalLayoutGroup::childControlHeight,
                  &HorizontalOrVerticalLayoutGroup::SetChildControlHeight>("childControlHeight")
        .Property<&HorizontalOrVerticalLayoutGroup::reverseArrangement,
                  &HorizontalOrVerticalLayoutGroup::SetReverseArrangement>("reverseArrangement");
    // Empty but needed: it gives scripts a class table to pass to GetComponent or AddComponent,
    // which KindOf then looks up by this name.
    Class<HorizontalLayoutGroup>(state, "HorizontalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    Class<VerticalLayoutGroup>(state, "VerticalLayoutGroup").Base<HorizontalOrVerticalLayoutGroup>();
    // Builds on LayoutGroup directly, so it binds its own `spacing` and does not get the child
    // expand and control switches of the row and column groups. Constraint holds the named values
    // for `constraint`, with constraintCount as the number that goes with it.
    Class<GridLayoutGroup>(state, "GridLayoutGroup")
        .Base<LayoutGroup>()
        .Enum<EGridConstraint>("Constraint", {{"Flexible", EGridConstraint::Flexible},
                                              {"FixedColumnCount", EGridConstraint::FixedColumnCount},
                                              {"FixedRowCount", EGridConstraint::FixedRowCount}})
        .Property<&GridLayoutGroup::cellSize, &GridLayoutGroup::SetCellSize>("cellSize")
        .Property<&GridLayoutGroup::spacing, &GridLayoutGroup::SetSpacing>("spacing")
        .Property<&GridLayoutGroup::startCorner, &GridLayoutGroup::SetStartCorner>("startCorner")
        .Property<&GridLayoutGroup::startAxis, &GridLayoutGroup::SetStartAxis>("startAxis")
        .Property<&GridLayoutGroup::constraint, &GridLayoutGroup::SetConstraint>("constraint")
        .Property<&GridLayoutGroup::constraintCount, &GridLayoutGroup::SetConstraintCount>("constraintCount");
    // A settable preferredWidth and preferredHeight here, in contrast to LayoutGroup and Text,
    // where the same names can only be read.
    Class<LayoutElement>(state, "LayoutElement")
        .Base<Behaviour>()
        .Property<&LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout>("ignoreLayout")
        .Property<&LayoutElement::minWidth, &LayoutElement::SetMinWidth>("minWidth")
        .Property<&LayoutElement::minHeight, &LayoutElement::SetMinHeight>("minHeight")
        .Property<&LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth>("preferredWidth")
        .Property<&LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight>("preferredHeight")
        .Property<&LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth>("flexibleWidth")
        .Property<&LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight>("flexibleHeight")
        .Property<&LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority>("layoutPriority");
    // The two axes are set separately, and both take their values from the FitMode table.
    Class<ContentSizeFitter>(state, "ContentSizeFitter")
        .Base<Behaviour>()
        .Enum<EFitMode>("FitMode", {{"Unconstrained", EFitMode::Unconstrained},
                                    {"MinSize", EFitMode::MinSize},
                                    {"PreferredSize", EFitMode::PreferredSize}})
        .Property<&ContentSizeFitter::horizontalFit, &ContentSizeFitter::SetHorizontalFit>("horizontalFit")
        .Property<&ContentSizeFitter::verticalFit, &ContentSizeFitter::SetVerticalFit>("verticalFit");
    // A table of functions with no instances. A script that reads sizes straight after a change
    // uses ForceRebuildLayoutImmediate, while MarkLayoutForRebuild only marks the rectangle.
    // Neither binding checks for null; the pointer is passed on as it comes.
    Class<>(state, "LayoutRebuilder")
        .Function("ForceRebuildLayoutImmediate",
                  [](RectTransform* r) { LayoutRebuilder::ForceRebuildLayoutImmediate(r); })
        .Function("MarkLayoutForRebuild", [](RectTransform* r) { LayoutRebuilder::MarkLayoutForRebuild(r); });

    // The same class as in RegisterAssets, under the same name and base, where width and height
    // are bound. Keep the two in agreement when renaming it or changing its base.
    Class<Texture>(state, "Texture2D")
        .Base<Asset>()
        .Function("New",
                  [](int width, int height) {
                      // Textures made by scripts are always RGBA32; the format is not a parameter,
                      // though it can be read back through `format`.
                      return std::make_shared<Texture>(width, height, ETextureFormat::RGBA32);
                  })
        .Property("format", [](Texture& t) { return std::string(Texture::FormatName(t.format())); })
        .Property<&Texture::filterMode, &Texture::SetFilterMode>("filterMode")
        .Property<&Texture::wrapMode, &Texture::SetWrapMode>("wrapMode")
        .Method("GetPixel", [](Texture& t, int x, int y) {
            std::uint8_t rgba[4];
            // When the texture reports no pixel, rgba has not been filled reliably, so the answer
            // is fully transparent black instead of an error. A script cannot tell this from a
            // pixel that really holds zeros.
            if (!t.GetPixel(x, y, rgba)) return Color(0, 0, 0, 0);
            // Scales bytes to the range 0 to 1: 255 becomes 1, 51 becomes 0.2. Dividing by a float
            // matters, as integer division would give 0 for values below 255.
            return Color(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
        });
    // `rect` and `textureRect` both answer with the sprite's rect, so the two names are
    // interchangeable here. Apart from the name, the properties have no setter: a different area
    // or pivot means creating another sprite.
    Class<Sprite>(state, "Sprite")
        .Base<Object>()
        .Function("Create",
                  [](std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot) {
                      // Checked before construction, so a script that passes an empty texture gets
                      // an error naming Sprite.Create at the call that caused it.
                      if (!texture) throw script::ScriptError("Sprite.Create: a texture expected");
                      return std::make_shared<Sprite>(std::move(texture), rect, pivot);
                  })
        .Function("Create",
                  [](std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
                      if (!texture) throw script::ScriptError("Sprite.Create: a texture expected");
                      // Differs from the form above only by the given pixelsPerUnit; without it
                      // the constructor's own default applies.
                      return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
                  })
        .Property(
            "name", [](Sprite& s) { return s.name(); },
            [](Sprite& s, std::string v) { s.SetName(std::move(v)); })
        .Property("texture", [](Sprite& s) { return s.texture(); })
        .Property("rect", [](Sprite& s) { return s.rect(); })
        .Property("textureRect", [](Sprite& s) { return s.rect(); })
        .Property("pivot", [](Sprite& s) { return s.pivot(); })
        .Property<&Sprite::pixelsPerUnit>("pixelsPerUnit")
        // Left, bottom, right, top as a Vector4 table {x=, y=, z=, w=}.
        .Property("border", [](Sprite& s) {
            const SpriteBorder& b = s.border();
            // Quaternion serves purely as a carrier of four floats and is no rotation. A border of
            // left 4, bottom 6, right 5 and top 8 reaches the script as {x=4, y=6, z=5, w=8}.
            return Quaternion{b.left, b.bottom, b.right, b.top};
        });

    // `current` sits on the class, since it asks for the active event system instead of a given
    // one. currentSelectedGameObject is read-only; the selection is changed by
    // SetSelectedGameObject, while firstSelectedGameObject can be assigned directly.
    Class<EventSystem>(state, "EventSystem")
        .Base<Behaviour>()
        .StaticProperty("current", [] { return EventSystem::current(); })
        .Property<&EventSystem::currentSelectedGameObject>("currentSelectedGameObject")
        .Method("SetSelectedGameObject", [](EventSystem& e, GameObject* o) { e.SetSelectedGameObject(o); })
        .Property<&EventSystem::firstSelectedGameObject, &EventSystem::SetFirstSelectedGameObject>(
            "firstSelectedGameObject")
        .Property<&EventSystem::sendNavigationEvents, &EventSystem::SetSendNavigationEvents>(
            "sendNavigationEvents")
        .Property<&EventSystem::pixelDragThreshold, &EventSystem::SetPixelDragThreshold>("pixelDragThreshold")
        .Property<&EventSystem::alreadySelecting>("alreadySelecting")
        .Method<&EventSystem::IsPointerOverGameObject>("IsPointerOverGameObject");
}

}  // namespace rf::faces
