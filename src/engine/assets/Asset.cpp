/*
 * Derives an asset's name from its path whenever the path is set, and lets Destroy drop the
 * payload just once, after marking.
 */
#include "engine/assets/Asset.h"

#include "core/assets/AssetKey.h"

namespace rf::engine {

Asset::Asset(std::string path, core::EAssetType type)
    : path_(std::move(path)), name_(core::AssetKey::Of(path_)), type_(type) {}

void Asset::SetPath(std::string path) {
    path_ = std::move(path);
    name_ = core::AssetKey::Of(path_);
}

void Asset::Destroy() {
    if (!IsAlive()) return;
    MarkDestroyed();
    ReleasePayload();
}

}  // namespace rf::engine
