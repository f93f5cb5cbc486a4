/*
 * Keeps a picture's bytes in step with its size and format, and converts between the engine's
 * formats and the core pixel stores. DataSize is the rule the rest leans on: FromStore and
 * LoadRawTextureData accept only a byte count equal to it, Reinitialize allocates exactly that
 * much, and GetPixel uses it to notice that the pixels have been released. Reading colours goes
 * through StoreOf to core's converter, so a format without a raw store there can be held but not
 * read.
 */
#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/assets/PixelStore.h"

namespace rf::engine {
namespace {

// Zero stands for the block-compressed formats, which have no whole number of bytes per pixel to
// give; DataSize sizes those by block before it gets here.
std::size_t BytesPerPixel(ETextureFormat format) {
    switch (format) {
        case ETextureFormat::Alpha8:
            return 1;
        case ETextureFormat::RGB24:
            return 3;
        case ETextureFormat::RGBA32:
            return 4;
        case ETextureFormat::RGB565:
        case ETextureFormat::RGBA4444:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

std::optional<ETextureFormat> Texture::FormatOf(core::EPixelStore store) {
    switch (store) {
        case core::EPixelStore::RGB24:
            return ETextureFormat::RGB24;
        case core::EPixelStore::RGBA32:
            return ETextureFormat::RGBA32;
        case core::EPixelStore::RGB565:
            return ETextureFormat::RGB565;
        case core::EPixelStore::RGBA4444:
            return ETextureFormat::RGBA4444;
        case core::EPixelStore::Alpha8:
            return ETextureFormat::Alpha8;
        case core::EPixelStore::ETC_RGB4:
            return ETextureFormat::ETC_RGB4;
        case core::EPixelStore::ETC2_RGBA8:
            return ETextureFormat::ETC2_RGBA8;
        default:
            return std::nullopt;
    }
}

std::shared_ptr<Texture> Texture::FromStore(std::string path, std::uint32_t width, std::uint32_t height,
                                            core::EPixelStore store, std::vector<std::uint8_t> pixels) {
    auto format = FormatOf(store);
    // The sides are bounded while still unsigned, so the casts to int below cannot turn a huge
    // stored value into a negative one.
    if (!format || width > core::PixelStore::MAX_SIDE || height > core::PixelStore::MAX_SIDE) return nullptr;
    auto w = static_cast<int>(width), h = static_cast<int>(height);
    // An exact match is required, neither short nor long. A zero side needs zero bytes, so an
    // empty picture with no pixels is accepted.
    if (pixels.size() != DataSize(*format, w, h)) return nullptr;
    // Built at 0 × 0 so that the constructor does not allocate and zero a buffer that the moved-in
    // pixels would replace at once.
    auto texture = std::make_shared<Texture>(0, 0, *format);
    texture->width_ = w;
    texture->height_ = h;
    texture->pixels_ = std::move(pixels);
    texture->SetPath(std::move(path));
    return texture;
}

Texture::Texture(int width, int height, ETextureFormat format) : Asset({}, core::EAssetType::Texture) {
    Reinitialize(width, height, format);
}

std::size_t Texture::DataSize(ETextureFormat format, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (IsCompressed(format)) {
        // Partly covered blocks count in full, hence the + 3 before dividing. A 5 × 5 picture
        // takes 2 × 2 = 4 blocks: 64 bytes in ETC2_RGBA8, 32 in the other two.
        std::size_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
        return blocks * (format == ETextureFormat::ETC2_RGBA8 ? 16 : 8);
    }
    return w * h * BytesPerPixel(format);
}

const char* Texture::FormatName(ETextureFormat format) {
    switch (format) {
        case ETextureFormat::Alpha8:
            return "Alpha8";
        case ETextureFormat::RGB24:
            return "RGB24";
        case ETextureFormat::RGBA32:
            return "RGBA32";
        case ETextureFormat::RGB565:
            return "RGB565";
        case ETextureFormat::RGBA4444:
            return "RGBA4444";
        case ETextureFormat::ETC_RGB4:
            return "ETC_RGB4";
        case ETextureFormat::ETC2_RGB:
            return "ETC2_RGB";
        case ETextureFormat::ETC2_RGBA8:
            return "ETC2_RGBA8";
    }
    return "Unknown";
}

bool Texture::IsCompressed(ETextureFormat format) {
    return format == ETextureFormat::ETC_RGB4 || format == ETextureFormat::ETC2_RGB ||
           format == ETextureFormat::ETC2_RGBA8;
}

// Width, height and format stay as they were, so a released texture still reports its size.
// clear() alone would keep the capacity; shrink_to_fit asks for the memory back.
void Texture::ReleasePayload() {
    pixels_.clear();
    pixels_.shrink_to_fit();
}

void Texture::Reinitialize(int width, int height, ETextureFormat format) {
    // Negative sides become 0, which gives an empty buffer and makes GetPixel refuse every
    // coordinate.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    format_ = format;
    pixels_.assign(DataSize(format, width_, height_), 0);
}

bool Texture::LoadRawTextureData(std::span<const std::uint8_t> data) {
    // Compared with the size the picture should have, not with what the buffer holds now, so a
    // released texture can be filled again.
    if (data.size() != DataSize(format_, width_, height_)) return false;
    pixels_.assign(data.begin(), data.end());
    return true;
}

namespace {

// The raw layouts and their conversions are the ones bundles store, kept in one place in core.
std::optional<core::EPixelStore> StoreOf(ETextureFormat format) {
    switch (format) {
        case ETextureFormat::Alpha8:
            return core::EPixelStore::Alpha8;
        case ETextureFormat::RGB24:
            return core::EPixelStore::RGB24;
        case ETextureFormat::RGBA32:
            return core::EPixelStore::RGBA32;
        case ETextureFormat::RGB565:
            return core::EPixelStore::RGB565;
        case ETextureFormat::RGBA4444:
            return core::EPixelStore::RGBA4444;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool Texture::GetPixel(int x, int y, std::uint8_t rgba[4]) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    if (pixels_.size() != DataSize(format_, width_, height_)) return false;  // released
    auto store = StoreOf(format_);
    if (!store) return false;
    std::size_t bpp = BytesPerPixel(format_);
    // Rows are stored back to back without padding. In an RGB24 picture 4 wide, x = 1, y = 2 gives
    // index 9, so its bytes start at 27.
    std::size_t index =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    // The pixel is converted as a 1 × 1 picture, so single reads and DecodeToRGBA share one set of
    // conversions.
    auto one = core::PixelStore::ToRgba32(*store, std::span(pixels_).subspan(index * bpp, bpp), 1, 1);
    if (!one) return false;
    std::memcpy(rgba, one->data(), 4);
    return true;
}

bool Texture::DecodeToRGBA(std::vector<std::uint8_t>& out) const {
    auto store = StoreOf(format_);
    if (!store) return false;
    auto rgba = core::PixelStore::ToRgba32(*store, pixels_, static_cast<std::uint32_t>(width_),
                                           static_cast<std::uint32_t>(height_));
    if (!rgba) return false;
    // Replaced only once the conversion has succeeded; on failure the caller's buffer is
    // untouched.
    out = std::move(*rgba);
    return true;
}

}  // namespace rf::engine
