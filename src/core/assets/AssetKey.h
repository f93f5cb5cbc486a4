#pragma once
// The key an asset is requested by: its path's file name without the last extension. The update's asset
// map and the bundles' own tables both use it, so "UI/Panels/Panel_Main.prefab" is found as
// "Panel_Main" wherever it lives.
#include <string>
#include <string_view>

namespace rf::core {

class AssetKey {
  public:
    // The part after the last "/" (the whole path when there is none or it is the first character),
    // then the part before its last "." (empty when there is none or it is the first character).
    // "a/b.c.d" gives "b.c"; a path without any "." gives "".
    static std::string Of(std::string_view path);
};

}  // namespace rf::core
