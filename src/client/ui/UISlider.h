#pragma once
// A slider that calls its script listeners with itself on every value change.
#include "client/ui/ScriptListeners.h"
#include "engine/ui/Slider.h"
#include "script/ValueList.h"

namespace rf {

class UISlider : public engine::Slider {
  public:
    const char* KindName() const override { return "UISlider"; }
    void Start() override;

    void AddListener(script::FunctionRef function) { listeners.Add(std::move(function)); }

    ScriptListeners listeners;
    script::ValueList parameter;
};

}  // namespace rf
