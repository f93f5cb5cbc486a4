/*
 * Copies and dumps a shadow's settings and keeps its offset within 600 units on each axis.
 */
#include "engine/ui/Shadow.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace rf::engine {

namespace {
constexpr float MAX_EFFECT_DISTANCE = 600.0f;
}

std::unique_ptr<Component> Shadow::Clone() const {
    // The copy constructor is protected, so std::make_unique could not call it.
    return std::unique_ptr<Component>(new Shadow(*this));
}

void Shadow::DumpState(nlohmann::json& out) const {
    out["effectColor"] = {
        {"r", effectColor_.r}, {"g", effectColor_.g}, {"b", effectColor_.b}, {"a", effectColor_.a}};
    out["effectDistance"] = {{"x", effectDistance_.x}, {"y", effectDistance_.y}};
    out["useGraphicAlpha"] = useGraphicAlpha_;
}

void Shadow::SetEffectDistance(Vector2 value) {
    // Each axis is limited by itself: (900, -50) is stored as (600, -50).
    effectDistance_ = {std::clamp(value.x, -MAX_EFFECT_DISTANCE, MAX_EFFECT_DISTANCE),
                       std::clamp(value.y, -MAX_EFFECT_DISTANCE, MAX_EFFECT_DISTANCE)};
}

}  // namespace rf::engine
