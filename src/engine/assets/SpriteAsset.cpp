/*
 * Takes over the caller's reference to the texture, which the asset then holds until
 * ReleasePayload drops it.
 */
#include "engine/assets/SpriteAsset.h"

namespace rf::engine {

SpriteAsset::SpriteAsset(std::string path, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                         SpriteBorder border)
    : Asset(std::move(path), core::EAssetType::Sprite),
      texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      border_(border) {}

}  // namespace rf::engine
