#pragma once
// Layers by name. A scene object's layer is a number from 0 to 31; the names of the layers the
// engine itself defines are a fixed table ("Default" is 0, "UI" is 5), and a mask is one bit per layer.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rf::engine {

class LayerMask {
  public:
    static constexpr int LAYER_COUNT = 32;
    static constexpr int DEFAULT_LAYER = 0;
    static constexpr int UI_LAYER = 5;

    // The layer of that name, or -1 when no layer is called so.
    static int NameToLayer(std::string_view name);
    // The name of a layer, or "" for a layer without one (and for numbers outside 0..31).
    static std::string LayerToName(int layer);
    // The bits of the named layers; unknown names add nothing.
    static std::int32_t GetMask(const std::vector<std::string>& names);

  private:
    static const std::array<std::string_view, LAYER_COUNT>& Names();
};

}  // namespace rf::engine
