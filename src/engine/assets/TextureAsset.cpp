/*
 * Holds a texture's pixels in their stored format and converts them to RGBA32 on request, leaving
 * the stored ones as they are.
 */
#include "engine/assets/TextureAsset.h"

namespace rf::engine {

TextureAsset::TextureAsset(std::string path, std::uint32_t width, std::uint32_t height,
                           core::EPixelStore format, std::vector<std::uint8_t> pixels)
    : Asset(std::move(path), core::EAssetType::Texture),
      width_(width),
      height_(height),
      format_(format),
      pixels_(std::move(pixels)) {}

std::optional<std::vector<std::uint8_t>> TextureAsset::ToRgba32() const {
    return core::PixelStore::ToRgba32(format_, pixels_, width_, height_);
}

// Size and format stay readable afterwards; clear() alone would keep the pixels' capacity.
void TextureAsset::ReleasePayload() {
    pixels_.clear();
    pixels_.shrink_to_fit();
}

}  // namespace rf::engine
