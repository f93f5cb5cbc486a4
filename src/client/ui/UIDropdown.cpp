/*
 * Both paths run the base class first, so listeners receive the index that holds afterwards.
 */
#include "client/ui/UIDropdown.h"

namespace rf {

void UIDropdown::SetScriptValue(int index) {
    SetValue(index);
    listeners.Notify(value());
}

void UIDropdown::DestroyDropdownList(engine::GameObject* list) {
    Dropdown::DestroyDropdownList(list);
    listeners.Notify(value());
}

}  // namespace rf
