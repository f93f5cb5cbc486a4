/*
 * Subscribes to the toolkit's two text events after the base Start. Both switches are read when an
 * event fires, so changing them later works.
 */
#include "client/ui/UIInputField.h"

namespace rf {

void UIInputField::Start() {
    InputField::Start();
    onValueChanged().AddListener([this](const std::string& text) {
        if (onChangeEvent) listeners.Notify(text, parameter);
    });
    onEndEdit().AddListener([this](const std::string& text) {
        if (onEndEvent) listeners.Notify(text, parameter);
    });
}

}  // namespace rf
