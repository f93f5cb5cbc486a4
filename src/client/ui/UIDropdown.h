#pragma once
// A dropdown whose script listeners hear the selected index when a script writes its value (even the
// same one) and whenever its option list closes.
#include <string>

#include "client/ui/ScriptListeners.h"
#include "engine/ui/Dropdown.h"

namespace rf {

class UIDropdown : public engine::Dropdown {
  public:
    const char* KindName() const override { return "UIDropdown"; }

    int GetValue() const { return value(); }
    // Selects the index (the toolkit does its own work first), then calls every listener.
    void SetScriptValue(int index);
    void ClearOption() { ClearOptions(); }
    void AddOption(const std::string& text) { AddOptions(std::vector<std::string>{text}); }
    void AddListener(script::FunctionRef function) { listeners.Add(std::move(function)); }
    void SetInteractable(bool value) { engine::Dropdown::SetInteractable(value); }

    ScriptListeners listeners;

  protected:
    void DestroyDropdownList(engine::GameObject* list) override;
};

}  // namespace rf
