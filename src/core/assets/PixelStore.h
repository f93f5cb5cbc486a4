#pragma once
// How a texture's pixels are stored in a bundle: raw in one of the engine's pixel formats, or kept as
// an encoded PNG or JPEG file that is decoded when the texture loads. The raw sizes and the
// conversions from and to 8-bit RGBA live here, so the bundle tool, the bundle reader and the engine
// agree on them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rf::core {

enum class EPixelStore : std::uint8_t {
    RGB24 = 1,
    RGBA32 = 2,
    RGB565 = 3,
    RGBA4444 = 4,
    Alpha8 = 5,
    ETC_RGB4 = 6,    // 4x4 blocks of 8 bytes
    ETC2_RGBA8 = 7,  // 4x4 blocks of 16 bytes
    Png = 100,
    Jpeg = 101,
};

class PixelStore {
  public:
    // Larger sides are refused, which also keeps every size computation far from overflow.
    static constexpr std::uint32_t MAX_SIDE = 16384;

    static bool IsKnown(std::uint8_t value);
    static bool IsEncoded(EPixelStore store) {
        return store == EPixelStore::Png || store == EPixelStore::Jpeg;
    }
    // The names the bundle manifest and `rfpack bundle list` use: "RGBA32", ..., "png", "jpeg".
    static std::string_view Name(EPixelStore store);
    static std::optional<EPixelStore> FromName(std::string_view name);

    // Bytes of a raw image of that size; 0 for the encoded stores.
    static std::uint64_t RawSize(EPixelStore store, std::uint32_t width, std::uint32_t height);

    // Converts 8-bit RGBA rows (bottom row first or top row first, as given) into the store's raw
    // layout. The block-compressed and encoded stores have no converter here: gives none.
    static std::optional<std::vector<std::uint8_t>> FromRgba32(EPixelStore store,
                                                               std::span<const std::uint8_t> rgba,
                                                               std::uint32_t width, std::uint32_t height);
    // The reverse, for display and tests; none for the block-compressed and encoded stores.
    static std::optional<std::vector<std::uint8_t>> ToRgba32(EPixelStore store,
                                                             std::span<const std::uint8_t> raw,
                                                             std::uint32_t width, std::uint32_t height);
};

}  // namespace rf::core
