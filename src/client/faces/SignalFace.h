#pragma once
// A widget's event (a button's onClick, a slider's onValueChanged...) as the scripts see it:
// `AddListener(fn)`, `RemoveListener(fn)` (every entry of that Lua function), `RemoveAllListeners()`
// (every Lua listener), `Invoke(...)` and `GetListenerCount()` (every listener, the host's too). The face is
// made afresh on each read of the property; the listeners live in the widget's signal, so two reads see the
// same list. Lua listeners are recognised by their wrapper's type, so removing them never touches listeners
// the host added.
#include <string>
#include <utility>

#include "engine/Object.h"
#include "engine/ui/Signal.h"
#include "script/FunctionRef.h"
#include "script/ScriptError.h"

namespace rf::faces {

template <typename... Args>
class SignalFace final : public engine::Object {
  public:
    using Signal = engine::Signal<Args...>;

    SignalFace(engine::Object* owner, Signal& signal) : owner_(owner), signal_(&signal) {}

    const char* KindName() const override { return "UnityEvent"; }

    void AddListener(script::FunctionRef fn) {
        if (!fn) throw script::ScriptError("AddListener: a function expected");
        Live().AddListener(LuaListener{std::move(fn)});
    }
    void RemoveListener(script::FunctionRef fn) {
        Live().RemoveListenersIf([&fn](const typename Signal::Listener& l) {
            const auto* lua = l.template target<LuaListener>();
            return lua && lua->fn == fn;
        });
    }
    // Only what scripts added: the host's own listeners (set up with the widget) stay.
    void RemoveAllListeners() {
        Live().RemoveListenersIf(
            [](const typename Signal::Listener& l) { return l.template target<LuaListener>() != nullptr; });
    }
    void Invoke(Args... args) { Live().Invoke(args...); }
    int GetListenerCount() { return static_cast<int>(Live().ListenerCount()); }

  private:
    struct LuaListener {
        script::FunctionRef fn;
        void operator()(Args... args) const { fn.Call(std::decay_t<Args>(args)...); }
    };

    Signal& Live() {
        if (!owner_) throw script::ScriptError("object was destroyed");
        return *signal_;
    }

    engine::Ref<engine::Object> owner_;
    Signal* signal_;
};

}  // namespace rf::faces
