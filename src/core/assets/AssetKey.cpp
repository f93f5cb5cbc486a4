/*
 * Cuts an asset path down to its lookup key.
 */
#include "core/assets/AssetKey.h"

namespace rf::core {

std::string AssetKey::Of(std::string_view path) {
    std::string_view name = path;
    auto slash = path.rfind('/');
    // A lone leading slash stays, so "/a.png" gives "/a".
    if (slash != std::string_view::npos && slash != 0) name = path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return std::string(name.substr(0, dot));
}

}  // namespace rf::core
