// The UI event forwarders as the scripts see them, and their component kinds.
#include "client/ui/bind.h"
#include "client/ui/UIAnimationEvent.h"
#include "client/ui/UIDropdown.h"
#include "client/ui/UIEvent.h"
#include "client/ui/UIEventDrag.h"
#include "client/ui/UIInputField.h"
#include "client/ui/UILuaEvent.h"
#include "client/ui/UISlider.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/ui/PointerEventData.h"
#include "script/Class.h"
#include "script/LuaValue.h"
#include "script/State.h"

namespace rf {

// The event data a listener reads from eventData: a table of its values (position, delta, press
// position, button, click count and scroll delta for pointer events), or nil.
struct EventDataView {
    // Borrowed for as long as it takes to push the view; the script receives copied values and
    // never this pointer.
    const engine::BaseEventData* data = nullptr;
};

}  // namespace rf

namespace rf::script {
// Lets a getter return an EventDataView like any other bound value. Push leaves exactly one value
// on the stack on both paths, nil or a table, and returns that count.
template <>
struct Stack<EventDataView> {
    static int Push(lua_State* L, const EventDataView& v) {
        if (!v.data) {
            lua_pushnil(L);
            return 1;
        }
        // The six preallocated hash slots match the six fields set below. Event data that is not
        // pointer data skips them and yields an empty table, so a script can tell it from the nil
        // of no event.
        lua_createtable(L, 0, 6);
        if (const auto* p = dynamic_cast<const engine::PointerEventData*>(v.data)) {
            // Each push puts its value on top of the table, which is why lua_setfield addresses
            // the table at -2; it also pops the value, leaving the table on top for the next
            // field.
            Stack<engine::Vector2>::Push(L, p->position);
            lua_setfield(L, -2, "position");
            Stack<engine::Vector2>::Push(L, p->delta);
            lua_setfield(L, -2, "delta");
            Stack<engine::Vector2>::Push(L, p->pressPosition);
            lua_setfield(L, -2, "pressPosition");
            Stack<engine::Vector2>::Push(L, p->scrollDelta);
            lua_setfield(L, -2, "scrollDelta");
            // The button reaches scripts as the enum's integer, so renumbering the enum would
            // change what their comparisons mean.
            lua_pushinteger(L, static_cast<int>(p->button));
            lua_setfield(L, -2, "button");
            lua_pushinteger(L, p->clickCount);
            lua_setfield(L, -2, "clickCount");
        }
        return 1;
    }
};
}  // namespace rf::script

namespace rf {

using script::Class;
using script::LuaValue;

namespace {

// Captures the one stack value a script assigned to a parameter property, so that the component
// can hold it after the setter returns. All the parameter setters below go through here.
script::ValueList Keep(const LuaValue& v) {
    return script::ValueList::FromStack(v.Thread(), v.Index(), 1);
}

}  // namespace

void RegisterUIBindings(script::State& state) {
    // The strings are the names scripts use, so renaming one breaks its callers. eventData has a
    // getter only, and each read builds a new table: a script that changes the table does not
    // alter the event. SetListener goes through a lambda because the C++ name is overloaded, and
    // this picks the script function version; host callbacks stay out of reach of scripts. The
    // parameter getter returns a copy of the list.
    Class<UILuaEvent>(state, "UILuaEvent")
        .Base<engine::Behaviour>()
        .StaticProperty(
            "latestEventTime", [] { return UILuaEvent::latestEventTime(); },
            [](float v) { UILuaEvent::SetLatestEventTime(v); })
        .Property<&UILuaEvent::clickAudioPath>("clickAudioPath")
        .Property<&UILuaEvent::clickScale>("clickScale")
        .Property(
            "parameter", [](UILuaEvent& e) { return e.parameter; },
            [](UILuaEvent& e, LuaValue v) { e.parameter = Keep(v); })
        .Property<&UILuaEvent::defaultScale>("defaultScale")
        .Property("eventData", [](UILuaEvent& e) { return EventDataView{e.eventData}; })
        .Method("SetListener",
                [](UILuaEvent& e, int type, script::FunctionRef fn) { e.SetListener(type, std::move(fn)); })
        .Method<&UILuaEvent::ClearListener>("ClearListener")
        .Method<&UILuaEvent::SetPassEvent>("SetPassEvent")
        .Method<&UILuaEvent::ClearPassEvent>("ClearPassEvent")
        .Method<&UILuaEvent::SetColor>("SetColor")
        .Method<&UILuaEvent::PlayAudio>("PlayAudio")
        .Method<&UILuaEvent::StartScale>("StartScale")
        .Method<&UILuaEvent::EndScale>("EndScale");

    // UIEvent and UIEventDrag name UILuaEvent as their base, so the members bound above are not
    // listed again.
    Class<UIEvent>(state, "UIEvent")
        .Base<UILuaEvent>()
        .Method("OnEndEdit", [](UIEvent& e, std::string text) { e.OnEndEdit(text); })
        .Method("OnSubmit", [](UIEvent& e) {
            // Scripts call OnSubmit without arguments, so a plain event data object stands in for
            // the one C++ callers pass. It lives on the stack and is gone when the call returns,
            // so nothing may keep its address.
            engine::BaseEventData data;
            e.OnSubmit(data);
        });
    Class<UIEventDrag>(state, "UIEventDrag").Base<UILuaEvent>();

    Class<UIInputField>(state, "UIInputField")
        .Base<engine::InputField>()
        .Method<&UIInputField::AddListener>("AddListener")
        .Method<&UIInputField::ClearListener>("ClearListener")
        .Property(
            "parameter", [](UIInputField& f) { return f.parameter; },
            [](UIInputField& f, LuaValue v) { f.parameter = Keep(v); })
        .Property<&UIInputField::onChangeEvent>("onChangeEvent")
        .Property<&UIInputField::onEndEvent>("onEndEvent");
    // Script access to value runs through GetValue and SetScriptValue, not a plain member, so any
    // rule for script writes belongs in SetScriptValue.
    Class<UIDropdown>(state, "UIDropdown")
        .Base<engine::Dropdown>()
        .Property<&UIDropdown::GetValue, &UIDropdown::SetScriptValue>("value")
        .Method<&UIDropdown::ClearOption>("ClearOption")
        .Method<&UIDropdown::AddOption>("AddOption")
        .Method<&UIDropdown::AddListener>("AddListener")
        .Method<&UIDropdown::SetInteractable>("SetInteractable");
    // Listeners are called with the slider alone; a script that needs its own data in the callback
    // reads parameter from that slider.
    Class<UISlider>(state, "UISlider")
        .Base<engine::Slider>()
        .Method<&UISlider::AddListener>("AddListener")
        .Property(
            "parameter", [](UISlider& s) { return s.parameter; },
            [](UISlider& s, LuaValue v) { s.parameter = Keep(v); });
    Class<UIAnimationEvent>(state, "UIAnimationEvent")
        .Base<engine::Behaviour>()
        .Method<&UIAnimationEvent::SetAnimateCallBck>("SetAnimateCallBck")
        .Method<&UIAnimationEvent::AnimateCallLua>("AnimateCallLua")
        .Property(
            "parameter", [](UIAnimationEvent& a) { return a.parameter; },
            [](UIAnimationEvent& a, LuaValue v) { a.parameter = Keep(v); });
}

// The fields named here are plain settings; parameters, listeners and event data are left out and
// have to be set at run time. The kind names of UILuaEvent and UISlider equal what their KindName
// returns, so change both together.
void RegisterUIKinds(engine::ComponentRegistry& kinds) {
    kinds.Register<UILuaEvent>("UILuaEvent")
        .Base<engine::Behaviour>()
        .Field("clickAudioPath", &UILuaEvent::clickAudioPath)
        .Field("clickScale", &UILuaEvent::clickScale);
    kinds.Register<UIEvent>("UIEvent").Base<UILuaEvent>();
    kinds.Register<UIEventDrag>("UIEventDrag").Base<UILuaEvent>();
    kinds.Register<UIInputField>("UIInputField")
        .Base<engine::InputField>()
        .Field("onChangeEvent", &UIInputField::onChangeEvent)
        .Field("onEndEvent", &UIInputField::onEndEvent);
    kinds.Register<UIDropdown>("UIDropdown").Base<engine::Dropdown>();
    kinds.Register<UISlider>("UISlider").Base<engine::Slider>();
    kinds.Register<UIAnimationEvent>("UIAnimationEvent").Base<engine::Behaviour>();
}

}  // namespace rf
