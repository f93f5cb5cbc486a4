#pragma once
// A text input field that calls its script listeners with (text, parameter) on value changes and at
// the end of an edit, each switchable.
#include <string>

#include "client/ui/ScriptListeners.h"
#include "engine/ui/InputField.h"
#include "script/ValueList.h"

namespace rf {

class UIInputField : public engine::InputField {
  public:
    const char* KindName() const override { return "UIInputField"; }
    void Start() override;

    void AddListener(script::FunctionRef function) { listeners.Add(std::move(function)); }
    void ClearListener() { listeners.Clear(); }

    ScriptListeners listeners;
    script::ValueList parameter;
    bool onChangeEvent = true;
    bool onEndEvent = true;
};

}  // namespace rf
