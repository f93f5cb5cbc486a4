#pragma once
// The target of animation events: calls one script function with the component.
#include "engine/Behaviour.h"
#include "script/FunctionRef.h"
#include "script/ValueList.h"

namespace rf {

class UIAnimationEvent : public engine::Behaviour {
  public:
    const char* KindName() const override { return "UIAnimationEvent"; }

    void SetAnimateCallBck(script::FunctionRef function) { luaCallBack = std::move(function); }
    void AnimateCallLua() {
        if (luaCallBack) luaCallBack.Call(this);
    }

    script::FunctionRef luaCallBack;
    script::ValueList parameter;
};

}  // namespace rf
