#pragma once
// A picture in memory: size, pixel format and the pixels as stored. Rows run bottom up (row 0 is the
// bottom of the picture, as y points up everywhere in the engine); PNG decoding flips to match.
// Compressed GPU formats are kept as stored; the plain formats decode to RGBA for display.
// Textures made by code or loaded from built-in resources have no bundle path; a bundle's textures
// carry theirs, and unloading the bundle with its objects destroys them and gives their pixels back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/assets/PixelStore.h"
#include "engine/assets/Asset.h"

namespace rf::engine {

enum class ETextureFormat : unsigned char {
    Alpha8,
    RGB24,
    RGBA32,
    RGB565,
    RGBA4444,
    ETC_RGB4,
    ETC2_RGB,
    ETC2_RGBA8,
};

enum class EFilterMode : unsigned char { Point, Bilinear, Trilinear };
enum class ETextureWrapMode : unsigned char { Repeat, Clamp };

class Texture final : public Asset {
  public:
    // Pixels of the format's zero value (transparent black).
    Texture(int width, int height, ETextureFormat format);
    // A bundle's texture over its stored pixels (taken, not copied); null when the format is one the
    // engine does not draw or the pixels do not fill the size.
    static std::shared_ptr<Texture> FromStore(std::string path, std::uint32_t width, std::uint32_t height,
                                              core::EPixelStore store, std::vector<std::uint8_t> pixels);
    // The engine format of a raw bundle store; none for the encoded ones.
    static std::optional<ETextureFormat> FormatOf(core::EPixelStore store);

    const char* KindName() const override { return "Texture2D"; }

    // Bytes of a picture of this size in the format (ETC formats in 4 × 4 blocks); 0 for bad sizes.
    static std::size_t DataSize(ETextureFormat format, int width, int height);
    static const char* FormatName(ETextureFormat format);
    static bool IsCompressed(ETextureFormat format);
    int width() const { return width_; }
    int height() const { return height_; }
    ETextureFormat format() const { return format_; }
    EFilterMode filterMode() const { return filterMode_; }
    void SetFilterMode(EFilterMode value) { filterMode_ = value; }
    ETextureWrapMode wrapMode() const { return wrapMode_; }
    void SetWrapMode(ETextureWrapMode value) { wrapMode_ = value; }

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Replaces the pixels as stored; false (and nothing changed) when the size does not match the format.
    bool LoadRawTextureData(std::span<const std::uint8_t> data);
    // A new size and format, pixels cleared.
    void Reinitialize(int width, int height, ETextureFormat format);

    // RGBA, 4 bytes a pixel, bottom row first; false for the compressed formats.
    bool DecodeToRGBA(std::vector<std::uint8_t>& out) const;
    // The RGBA colour of one pixel (0..255 channels); false outside the picture or when compressed.
    bool GetPixel(int x, int y, std::uint8_t rgba[4]) const;
    // Bytes held by the pixels, for memory accounting.
    std::size_t MemorySize() const { return pixels_.size(); }

  protected:
    void ReleasePayload() override;

  private:
    int width_ = 0;
    int height_ = 0;
    ETextureFormat format_ = ETextureFormat::RGBA32;
    EFilterMode filterMode_ = EFilterMode::Bilinear;
    ETextureWrapMode wrapMode_ = ETextureWrapMode::Clamp;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace rf::engine
