/*
 * Looks layers up in one fixed table of 32 names that is never changed after it is built, by
 * search for names and by index for numbers.
 */
#include "engine/LayerMask.h"

namespace rf::engine {

const std::array<std::string_view, LayerMask::LAYER_COUNT>& LayerMask::Names() {
    static constexpr std::array<std::string_view, LAYER_COUNT> NAMES = [] {
        std::array<std::string_view, LAYER_COUNT> names{};
        names[0] = "Default";
        names[1] = "TransparentFX";
        names[2] = "Ignore Raycast";
        names[4] = "Water";
        names[5] = "UI";
        return names;
    }();
    return NAMES;
}

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty views, so without this an empty name would match slot 3, the first
    // gap.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < LAYER_COUNT; ++i)
        if (names[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return {};
    return std::string(Names()[static_cast<std::size_t>(layer)]);
}

std::int32_t LayerMask::GetMask(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    // The mask is unsigned so that layer 31 can shift into the top bit; "Default" and "UI" give 1
    // | 32 = 33.
    for (const std::string& name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return static_cast<std::int32_t>(mask);
}

}  // namespace rf::engine
