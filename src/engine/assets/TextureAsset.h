#pragma once
// A texture as loaded from a bundle: its size, its pixel format and its pixels, rows bottom first.
// Raw textures keep the format they were stored in; PNG and JPEG ones are decoded to RGBA32 at load.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/assets/PixelStore.h"
#include "engine/assets/Asset.h"

namespace rf::engine {

class TextureAsset : public Asset {
  public:
    TextureAsset(std::string path, std::uint32_t width, std::uint32_t height, core::EPixelStore format,
                 std::vector<std::uint8_t> pixels);

    const char* KindName() const override { return "Texture2D"; }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    core::EPixelStore format() const { return format_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // RGBA32 for display; none for block-compressed formats.
    std::optional<std::vector<std::uint8_t>> ToRgba32() const;

  protected:
    void ReleasePayload() override;

  private:
    std::uint32_t width_;
    std::uint32_t height_;
    core::EPixelStore format_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace rf::engine
