/*
 * Hooks the slider's value change to its script listeners, which get the slider itself rather than
 * the new value.
 */
#include "client/ui/UISlider.h"

namespace rf {

void UISlider::Start() {
    Slider::Start();
    onValueChanged().AddListener([this](float) { listeners.Notify(this); });
}

}  // namespace rf
