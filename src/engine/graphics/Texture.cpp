#include "engine/graphics/Texture.h"

#include <algorithm>
#include <cstring>

namespace rf::engine {
namespace {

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

std::uint8_t Expand(unsigned value, unsigned bits) {
    unsigned max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

}  // namespace

Texture::Texture(int width, int height, ETextureFormat format) {
    Reinitialize(width, height, format);
}

std::size_t Texture::DataSize(ETextureFormat format, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    if (IsCompressed(format)) {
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

void Texture::Reinitialize(int width, int height, ETextureFormat format) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    format_ = format;
    pixels_.assign(DataSize(format, width_, height_), 0);
}

bool Texture::LoadRawTextureData(std::span<const std::uint8_t> data) {
    if (data.size() != DataSize(format_, width_, height_)) return false;
    pixels_.assign(data.begin(), data.end());
    return true;
}

bool Texture::GetPixel(int x, int y, std::uint8_t rgba[4]) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || IsCompressed(format_)) return false;
    std::size_t index =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    const std::uint8_t* p = pixels_.data() + index * BytesPerPixel(format_);
    switch (format_) {
        case ETextureFormat::Alpha8:
            rgba[0] = rgba[1] = rgba[2] = 255;
            rgba[3] = p[0];
            break;
        case ETextureFormat::RGB24:
            rgba[0] = p[0];
            rgba[1] = p[1];
            rgba[2] = p[2];
            rgba[3] = 255;
            break;
        case ETextureFormat::RGBA32:
            std::memcpy(rgba, p, 4);
            break;
        case ETextureFormat::RGB565: {
            unsigned v = static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
            rgba[0] = Expand(v >> 11, 5);
            rgba[1] = Expand((v >> 5) & 0x3F, 6);
            rgba[2] = Expand(v & 0x1F, 5);
            rgba[3] = 255;
            break;
        }
        case ETextureFormat::RGBA4444: {
            unsigned v = static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8);
            rgba[0] = Expand(v >> 12, 4);
            rgba[1] = Expand((v >> 8) & 0xF, 4);
            rgba[2] = Expand((v >> 4) & 0xF, 4);
            rgba[3] = Expand(v & 0xF, 4);
            break;
        }
        default:
            return false;
    }
    return true;
}

bool Texture::DecodeToRGBA(std::vector<std::uint8_t>& out) const {
    if (IsCompressed(format_)) return false;
    out.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    if (format_ == ETextureFormat::RGBA32) {
        std::memcpy(out.data(), pixels_.data(), out.size());
        return true;
    }
    std::uint8_t* o = out.data();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x, o += 4) GetPixel(x, y, o);
    return true;
}

}  // namespace rf::engine
