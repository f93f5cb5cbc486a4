/*
 * Fills and empties the two parallel lists together: Add appends to both, and releasing the
 * payload clears both, which also drops the table's hold on its sprites.
 */
#include "engine/assets/AtlasAsset.h"

namespace rf::engine {

AtlasAsset::AtlasAsset(std::string path, std::vector<std::string> atlasNames,
                       std::vector<std::shared_ptr<SpriteAsset>> sprites)
    : Asset(std::move(path), core::EAssetType::Atlas),
      atlasNames_(std::move(atlasNames)),
      sprites_(std::move(sprites)) {}

void AtlasAsset::Add(std::string atlasName, std::shared_ptr<SpriteAsset> sprite) {
    atlasNames_.push_back(std::move(atlasName));
    sprites_.push_back(std::move(sprite));
}

void AtlasAsset::ReleasePayload() {
    atlasNames_.clear();
    sprites_.clear();
}

}  // namespace rf::engine
