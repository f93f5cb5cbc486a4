/*
 * Maps pixel store values to names and back, computes raw image sizes, and converts between 8-bit
 * RGBA and the uncompressed layouts. One constant table serves the three lookups, while the size
 * and conversion methods switch on the store. FromRgba32 and ToRgba32 mirror each other's bit
 * layout and byte order, so a change to one needs the same change in the other. Both check the
 * buffer length against the dimensions before they touch a pixel.
 */
#include "core/assets/PixelStore.h"

#include <array>

namespace rf::core {
namespace {

struct NamedStore {
    EPixelStore store;
    std::string_view name;
};

// A store missing here is unknown to IsKnown and FromName, and Name gives "unknown" for it.
constexpr std::array<NamedStore, 9> STORES{{
    {EPixelStore::RGB24, "RGB24"},
    {EPixelStore::RGBA32, "RGBA32"},
    {EPixelStore::RGB565, "RGB565"},
    {EPixelStore::RGBA4444, "RGBA4444"},
    {EPixelStore::Alpha8, "Alpha8"},
    {EPixelStore::ETC_RGB4, "ETC_RGB4"},
    {EPixelStore::ETC2_RGBA8, "ETC2_RGBA8"},
    {EPixelStore::Png, "png"},
    {EPixelStore::Jpeg, "jpeg"},
}};

std::uint8_t Expand5(unsigned v) {
    // Repeats the top bits in the low ones so the full range is reached: 31 gives 248 | 7 = 255
    // and 16 gives 128 | 4 = 132. A plain shift would stop at 248.
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}
std::uint8_t Expand6(unsigned v) {
    // The same with 6 bits: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}
std::uint8_t Expand4(unsigned v) {
    // Doubles the nibble: 8 gives 0x88 and 15 gives 0xFF.
    return static_cast<std::uint8_t>((v << 4) | v);
}

}  // namespace

bool PixelStore::IsKnown(std::uint8_t value) {
    for (const auto& s : STORES)
        if (static_cast<std::uint8_t>(s.store) == value) return true;
    return false;
}

std::string_view PixelStore::Name(EPixelStore store) {
    for (const auto& s : STORES)
        if (s.store == store) return s.name;
    return "unknown";
}

std::optional<EPixelStore> PixelStore::FromName(std::string_view name) {
    for (const auto& s : STORES)
        if (s.name == name) return s.store;
    return std::nullopt;
}

std::uint64_t PixelStore::RawSize(EPixelStore store, std::uint32_t width, std::uint32_t height) {
    // Widened first, so the products below are computed in 64 bits rather than 32.
    const std::uint64_t w = width, h = height;
    switch (store) {
        case EPixelStore::RGB24:
            return w * h * 3;
        case EPixelStore::RGBA32:
            return w * h * 4;
        case EPixelStore::RGB565:
        case EPixelStore::RGBA4444:
            return w * h * 2;
        case EPixelStore::Alpha8:
            return w * h;
        case EPixelStore::ETC_RGB4:
            // Partial blocks at the edges count as whole ones: a 5x5 image takes 2 * 2 blocks, so
            // 32 bytes here and 64 for ETC2_RGBA8.
            return ((w + 3) / 4) * ((h + 3) / 4) * 8;
        case EPixelStore::ETC2_RGBA8:
            return ((w + 3) / 4) * ((h + 3) / 4) * 16;
        default:
            return 0;
    }
}

std::optional<std::vector<std::uint8_t>> PixelStore::FromRgba32(EPixelStore store,
                                                                std::span<const std::uint8_t> rgba,
                                                                std::uint32_t width, std::uint32_t height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    // The length must match exactly; both a short and an overlong buffer give none.
    if (rgba.size() != n * 4) return std::nullopt;
    std::vector<std::uint8_t> out;
    switch (store) {
        case EPixelStore::RGBA32:
            return std::vector<std::uint8_t>(rgba.begin(), rgba.end());
        case EPixelStore::RGB24:
            out.resize(n * 3);
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < 3; ++c) out[i * 3 + c] = rgba[i * 4 + c];
            return out;
        case EPixelStore::Alpha8:
            out.resize(n);
            // Only the alpha byte is kept; the colour is lost, and ToRgba32 gives white in its
            // place.
            for (std::size_t i = 0; i < n; ++i) out[i] = rgba[i * 4 + 3];
            return out;
        case EPixelStore::RGB565:
            out.resize(n * 2);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* p = &rgba[i * 4];
                // Red takes the top 5 bits, green the middle 6, blue the low 5. The pixel (255,
                // 128, 0) becomes 31 << 11 | 32 << 5 | 0 = 0xFC00.
                auto v = static_cast<std::uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                // The low byte goes first whatever the host's byte order, so 0xFC00 is stored as
                // 00 FC.
                out[i * 2] = static_cast<std::uint8_t>(v);
                out[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            return out;
        case EPixelStore::RGBA4444:
            out.resize(n * 2);
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint8_t* p = &rgba[i * 4];
                // One nibble per channel with red on top: (0x12, 0x34, 0x56, 0x78) becomes 0x1357,
                // stored as 57 13.
                auto v = static_cast<std::uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) |
                                                    ((p[2] >> 4) << 4) | (p[3] >> 4));
                out[i * 2] = static_cast<std::uint8_t>(v);
                out[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
            }
            return out;
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> PixelStore::ToRgba32(EPixelStore store,
                                                              std::span<const std::uint8_t> raw,
                                                              std::uint32_t width, std::uint32_t height) {
    const std::size_t n = static_cast<std::size_t>(width) * height;
    // Has to come before the size check: RawSize is 0 for the encoded stores, so an empty buffer
    // would pass it.
    if (IsEncoded(store) || store == EPixelStore::ETC_RGB4 || store == EPixelStore::ETC2_RGBA8)
        return std::nullopt;
    if (raw.size() != RawSize(store, width, height)) return std::nullopt;
    // Filled with 255 so that RGB24 and RGB565, which carry no alpha and leave q[3] alone, come
    // out opaque.
    std::vector<std::uint8_t> out(n * 4, 255);
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* q = &out[i * 4];
        switch (store) {
            case EPixelStore::RGBA32:
                for (int c = 0; c < 4; ++c) q[c] = raw[i * 4 + c];
                break;
            case EPixelStore::RGB24:
                for (int c = 0; c < 3; ++c) q[c] = raw[i * 3 + c];
                break;
            case EPixelStore::Alpha8:
                q[0] = q[1] = q[2] = 255;
                q[3] = raw[i];
                break;
            case EPixelStore::RGB565: {
                unsigned v = raw[i * 2] | (raw[i * 2 + 1] << 8);
                // The value has 16 bits, so the top field needs no mask. 0xFC00 reads back as
                // (255, 130, 0): the green 128 lost its low bits when it was packed.
                q[0] = Expand5(v >> 11);
                q[1] = Expand6((v >> 5) & 63);
                q[2] = Expand5(v & 31);
                break;
            }
            case EPixelStore::RGBA4444: {
                unsigned v = raw[i * 2] | (raw[i * 2 + 1] << 8);
                q[0] = Expand4(v >> 12);
                q[1] = Expand4((v >> 8) & 15);
                q[2] = Expand4((v >> 4) & 15);
                q[3] = Expand4(v & 15);
                break;
            }
            default:
                break;
        }
    }
    return out;
}

}  // namespace rf::core
