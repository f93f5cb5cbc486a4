#pragma once
// The table of an installed asset bundle (".abpak"). The file is a fixed header, the table, then the
// assets' bytes; every number is little-endian:
//
//   header   "RFAB", u16 format version (1), u16 flags (0), u32 table size, u32 dependency count,
//            u32 asset count, u32 reserved (0)                                    HEADER_SIZE bytes
//   table    per dependency: u16 length, name (a bundle name, no "/")
//            per asset:      u16 length, path; u8 type; u64 offset, u64 size (of its bytes, from the
//                            start of the file); u16 length, metadata of its type
//   data     the assets' bytes, each at its offset
//
// Metadata by type: texture u32 width, u32 height, u8 pixel store; sprite u16 length, texture path,
// then ten f32 (rectangle x, y, width, height; pivot x, y; border left, bottom, right, top); audio
// u16 channels, u32 frequency, u16 bits per sample, u64 samples per channel; the other types none.
//
// Reading is in two steps so a loader spread over frames reads only what it needs: the header gives
// the table's size, the table gives each asset's place. Parse refuses a table that lies: data past the
// end of the file, an unknown type, metadata of the wrong size, a raw texture whose size disagrees with
// its dimensions, a sprite whose texture is not in the bundle or whose rectangle leaves it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/assets/PixelStore.h"

namespace rf::core {

enum class EAssetType : std::uint8_t {
    Texture = 1,
    Sprite = 2,
    Text = 3,
    Bytes = 4,
    Audio = 5,
    Prefab = 6,
    Atlas = 7,
    Particle = 8,
};

struct TextureMeta {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    EPixelStore store = EPixelStore::RGBA32;
};

struct SpriteMeta {
    std::string texture;  // path of a texture asset of the same bundle
    float rect[4] = {0, 0, 0, 0};
    float pivot[2] = {0.5f, 0.5f};
    float border[4] = {0, 0, 0, 0};
};

struct AudioMeta {
    std::uint16_t channels = 0;
    std::uint32_t frequency = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t samples = 0;
};

struct BundleEntry {
    std::string path;
    std::string key;  // AssetKey::Of(path), filled by the table
    EAssetType type = EAssetType::Bytes;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    TextureMeta texture;  // Texture only
    SpriteMeta sprite;    // Sprite only
    AudioMeta audio;      // Audio only
};

struct BundleHeader {
    std::uint16_t version = 0;
    std::uint32_t tableSize = 0;
    std::uint32_t dependencyCount = 0;
    std::uint32_t assetCount = 0;
    // Where the table ends and the data may begin.
    std::uint64_t TableEnd() const;
};

class BundleTable {
  public:
    static constexpr std::size_t HEADER_SIZE = 24;
    static constexpr std::uint16_t FORMAT_VERSION = 1;
    static constexpr char MAGIC[4] = {'R', 'F', 'A', 'B'};
    static constexpr std::size_t MAX_NAME = 0xFFFF;

    std::vector<std::string> dependencies;
    std::vector<BundleEntry> assets;

    // The header from the file's first HEADER_SIZE bytes (or more); throws FormatError for a file that
    // is shorter, not a bundle, or of a format version this reader does not know.
    static BundleHeader ReadHeader(std::span<const std::uint8_t> head);
    // The table from its bytes (the tableSize bytes after the header) for a file of fileSize bytes;
    // throws FormatError naming the asset and what is wrong.
    static BundleTable Parse(const BundleHeader& header, std::span<const std::uint8_t> table,
                             std::uint64_t fileSize);
    // Both steps over a whole file in memory.
    static BundleTable Parse(std::span<const std::uint8_t> file);

    // The table's bytes (without the header); offsets and sizes as they stand in the entries.
    std::vector<std::uint8_t> SerializeTable() const;
    std::vector<std::uint8_t> SerializeHeader(std::uint32_t tableSize) const;

    // An asset by its path, else by its key (the first in table order with that key); null if none.
    const BundleEntry* Find(std::string_view name) const;
    const BundleEntry* FindByPath(std::string_view path) const;

    static std::string_view TypeName(EAssetType type);
    static std::optional<EAssetType> TypeFromName(std::string_view name);
    static bool IsKnownType(std::uint8_t value);

    // Builds the lookups; Parse does it, and a table assembled by hand calls it before Find.
    void Index();

  private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Lookup = std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>>;
    Lookup byPath_;
    Lookup byKey_;
};

}  // namespace rf::core
