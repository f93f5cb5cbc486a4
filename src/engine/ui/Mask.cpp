/*
 * Tells whether the mask clips at the moment and invalidates the current UI when the mask is
 * switched on or off.
 */
#include "engine/ui/Mask.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {

std::unique_ptr<Component> Mask::Clone() const {
    return std::unique_ptr<Component>(new Mask(*this));
}

void Mask::DumpState(nlohmann::json& out) const {
    out["showMaskGraphic"] = showMaskGraphic_;
}

// Looked up on each call, so disabling the graphic ends the clipping without any notice to the
// mask.
bool Mask::MaskEnabled() const {
    if (!isActiveAndEnabled()) return false;
    Graphic* graphic = GetComponent<Graphic>();
    return graphic && graphic->isActiveAndEnabled();
}

void Mask::OnEnable() {
    UIRuntime::InvalidateCurrent();
}

void Mask::OnDisable() {
    UIRuntime::InvalidateCurrent();
}

}  // namespace rf::engine
