/*
 * Reads, checks, searches and writes the table of a bundle file. ReadHeader gives the sizes and
 * counts, and Parse walks the table with a Cursor, fills the entries, builds the lookups through
 * Index and only then checks textures and sprites, since a sprite is checked against another
 * entry. Every refusal is thrown as a FormatError, so a caller receives either a complete table or
 * none. The serializers write the same fields in the same order as the reader takes them, so a
 * change of layout has to be made on both sides.
 */
#include "core/assets/BundleTable.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "core/assets/AssetKey.h"
#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"

namespace rf::core {
namespace {

constexpr std::size_t TEXTURE_META = 9;
constexpr std::size_t SPRITE_FLOATS = 10;
constexpr std::size_t AUDIO_META = 16;

// TypeName, TypeFromName and IsKnownType all search the list built from these pairs. A new asset
// type needs a row there, or Parse refuses it as unknown.
struct NamedType {
    EAssetType type;
    std::string_view name;
};
constexpr std::array<NamedType, 8> TYPES{{
    {EAssetType::Texture, "texture"},
    {EAssetType::Sprite, "sprite"},
    {EAssetType::Text, "text"},
    {EAssetType::Bytes, "bytes"},
    {EAssetType::Audio, "audio"},
    {EAssetType::Prefab, "prefab"},
    {EAssetType::Atlas, "atlas"},
    {EAssetType::Particle, "particle"},
}};

[[noreturn]] void Fail(const std::string& what) {
    throw FormatError("bundle: " + what);
}
[[noreturn]] void FailAsset(const std::string& path, const std::string& what) {
    Fail("asset " + ResourceNames::Printable(path) + ": " + what);
}

// Reads the table front to back; running out of bytes is the table lying about its own size.
class Cursor {
  public:
    // The cursor only views the bytes, so their owner must outlive it.
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Left() const { return bytes_.size() - pos_; }
    const std::uint8_t* Take(std::size_t n) {
        // pos_ never passes the end, so Left() can't wrap, and a huge n is refused without being
        // added to anything. Taking 0 bytes is allowed, even at the end.
        if (n > Left()) Fail("the table ends inside an entry");
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += n;
        return p;
    }
    std::uint8_t U8() { return *Take(1); }
    std::uint16_t U16() {
        const auto* p = Take(2);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    std::uint32_t U32() {
        const auto* p = Take(4);
        std::uint32_t v = 0;
        // Starts at the highest byte, so the result doesn't depend on the machine's byte order: 18
        // 00 00 00 in hex gives 24.
        for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
    std::uint64_t U64() {
        const auto* p = Take(8);
        std::uint64_t v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
    // Takes over the bit pattern as it is, so NaN and infinity can come out; CheckSprite refuses
    // them later.
    float F32() { return std::bit_cast<float>(U32()); }
    // An empty name is accepted here; where it isn't allowed, the caller has to refuse it.
    std::string Name() {
        std::uint16_t n = U16();
        const auto* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), n);
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutF32(std::vector<std::uint8_t>& out, float v) {
    Put32(out, std::bit_cast<std::uint32_t>(v));
}
void PutName(std::vector<std::uint8_t>& out, const std::string& s) {
    // Must come before the cast below, which would turn a length of 65536 into 0 and leave the
    // reader out of step.
    if (s.size() > BundleTable::MAX_NAME)
        Fail("name longer than 65535 bytes: " + ResourceNames::Printable(s.substr(0, 64)));
    Put16(out, static_cast<std::uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Takes from meta just what the type calls for and leaves the rest, so that Parse can tell from
// the remainder that the metadata is too long. The types under default take nothing, which makes a
// single metadata byte too much for them.
void ReadMeta(BundleEntry& e, Cursor& meta) {
    switch (e.type) {
        case EAssetType::Texture: {
            e.texture.width = meta.U32();
            e.texture.height = meta.U32();
            std::uint8_t store = meta.U8();
            if (!PixelStore::IsKnown(store))
                FailAsset(e.path, "unknown pixel store " + std::to_string(store));
            e.texture.store = static_cast<EPixelStore>(store);
            break;
        }
        case EAssetType::Sprite:
            e.sprite.texture = meta.Name();
            for (float& f : e.sprite.rect) f = meta.F32();
            for (float& f : e.sprite.pivot) f = meta.F32();
            for (float& f : e.sprite.border) f = meta.F32();
            break;
        case EAssetType::Audio:
            e.audio.channels = meta.U16();
            e.audio.frequency = meta.U32();
            e.audio.bitsPerSample = meta.U16();
            e.audio.samples = meta.U64();
            break;
        default:
            break;
    }
}

void CheckTexture(const BundleEntry& e) {
    const auto& t = e.texture;
    if (t.width == 0 || t.height == 0 || t.width > PixelStore::MAX_SIDE || t.height > PixelStore::MAX_SIDE) {
        FailAsset(e.path, "texture size " + std::to_string(t.width) + "x" + std::to_string(t.height) +
                              " is empty or above " + std::to_string(PixelStore::MAX_SIDE));
    }
    // The length of encoded pixels can't be worked out from width and height, so here it only has
    // to be more than zero. Raw pixels must match RawSize exactly.
    if (PixelStore::IsEncoded(t.store)) {
        if (e.size == 0) FailAsset(e.path, "encoded texture has no bytes");
        return;
    }
    auto expected = PixelStore::RawSize(t.store, t.width, t.height);
    if (e.size != expected) {
        FailAsset(e.path, std::string(PixelStore::Name(t.store)) + " texture of " + std::to_string(t.width) +
                              "x" + std::to_string(t.height) + " needs " + std::to_string(expected) +
                              " bytes, the table says " + std::to_string(e.size));
    }
}

// Looks the texture up by its full path, not by key, so Index must have run on the table before.
void CheckSprite(const BundleEntry& e, const BundleTable& table) {
    const auto& s = e.sprite;
    const BundleEntry* tex = table.FindByPath(s.texture);
    if (!tex || tex->type != EAssetType::Texture)
        FailAsset(e.path, "sprite's texture " + ResourceNames::Printable(s.texture) +
                              " is not a texture of this bundle");
    // Finiteness is tested before the ranges because a comparison with NaN is false, and a NaN
    // would slip through the tests below.
    for (float f : s.rect)
        if (!std::isfinite(f)) FailAsset(e.path, "sprite rectangle is not finite");
    for (float f : s.pivot)
        if (!std::isfinite(f)) FailAsset(e.path, "sprite pivot is not finite");
    for (float f : s.border)
        if (!std::isfinite(f) || f < 0) FailAsset(e.path, "sprite border is negative or not finite");
    const float x = s.rect[0], y = s.rect[1], w = s.rect[2], h = s.rect[3];
    // The sums are made in double because float would round large ones: 16777216 + 1 stays
    // 16777216 in float. For a texture 128 wide, x 98 with width 30 ends at 128 and passes, x 100
    // ends at 130 and is refused.
    if (x < 0 || y < 0 || w < 0 || h < 0 || double(x) + w > tex->texture.width ||
        double(y) + h > tex->texture.height) {
        FailAsset(e.path, "sprite rectangle leaves its " + std::to_string(tex->texture.width) + "x" +
                              std::to_string(tex->texture.height) + " texture");
    }
    // Left plus right is held against the width, bottom plus top against the height. Borders of 10
    // and 12 in a rectangle 20 wide make 22 and are refused.
    if (double(s.border[0]) + s.border[2] > w || double(s.border[1]) + s.border[3] > h)
        FailAsset(e.path, "sprite border is wider than its rectangle");
}

}  // namespace

std::uint64_t BundleHeader::TableEnd() const {
    // Widened to 64 bits first: with a 32-bit sum, a tableSize of 0xFFFFFFFF plus 24 would wrap
    // round to 23 and pass for a tiny table.
    return BundleTable::HEADER_SIZE + std::uint64_t{tableSize};
}

BundleHeader BundleTable::ReadHeader(std::span<const std::uint8_t> head) {
    if (head.size() < HEADER_SIZE)
        Fail("file of " + std::to_string(head.size()) + " bytes is shorter than a header");
    if (std::memcmp(head.data(), MAGIC, 4) != 0) Fail("not a bundle file (no \"RFAB\" at its start)");
    // The cursor covers the 20 bytes after the magic, and the reads below take 16 of them; the
    // reserved number at the end is left unread.
    Cursor c(head.subspan(4, HEADER_SIZE - 4));
    BundleHeader h;
    h.version = c.U16();
    std::uint16_t flags = c.U16();
    h.tableSize = c.U32();
    h.dependencyCount = c.U32();
    h.assetCount = c.U32();
    if (h.version != FORMAT_VERSION)
        Fail("format version " + std::to_string(h.version) + " is not supported");
    if (flags != 0) Fail("unknown flags " + std::to_string(flags));
    return h;
}

BundleTable BundleTable::Parse(const BundleHeader& header, std::span<const std::uint8_t> tableBytes,
                               std::uint64_t fileSize) {
    if (header.TableEnd() > fileSize) {
        Fail("the table of " + std::to_string(header.tableSize) + " bytes runs past the end of the file (" +
             std::to_string(fileSize) + " bytes)");
    }
    // More bytes than the table needs are fine, as the cursor below is cut to tableSize; fewer are
    // refused, since first() must not ask for more than there is.
    if (tableBytes.size() < header.tableSize) Fail("the table is incomplete");
    Cursor c(tableBytes.first(header.tableSize));
    BundleTable table;
    // Every entry takes at least a few bytes, so the counts cannot claim more entries than the table
    // could hold; this keeps a lying count from reserving memory.
    if (header.dependencyCount > c.Left() / 2 || header.assetCount > c.Left() / 21)
        Fail("the table is too small for its counts");
    // The divisors above are the smallest possible entries: 2 bytes for a dependency, its length
    // alone, and 2 + 1 + 8 + 8 + 2 = 21 for an asset with an empty path and no metadata.
    table.dependencies.reserve(header.dependencyCount);
    std::unordered_set<std::string> seenDeps;
    for (std::uint32_t i = 0; i < header.dependencyCount; ++i) {
        std::string name = c.Name();
        if (!ResourceNames::IsSafeMemberName(name))
            Fail("dependency name refused: " + ResourceNames::Printable(name));
        // The set keeps its own copy of the name, which is why the name can still be moved into
        // the list below.
        if (!seenDeps.insert(name).second)
            Fail("dependency " + ResourceNames::Printable(name) + " is listed twice");
        table.dependencies.push_back(std::move(name));
    }
    table.assets.reserve(header.assetCount);
    for (std::uint32_t i = 0; i < header.assetCount; ++i) {
        BundleEntry e;
        e.path = c.Name();
        if (e.path.empty()) Fail("asset " + std::to_string(i) + " has an empty path");
        std::uint8_t type = c.U8();
        if (!IsKnownType(type)) FailAsset(e.path, "unknown asset type " + std::to_string(type));
        e.type = static_cast<EAssetType>(type);
        e.offset = c.U64();
        e.size = c.U64();
        std::uint16_t metaSize = c.U16();
        // The metadata gets a cursor of its own, so reading it can't run on into the next entry,
        // and c already stands behind it.
        Cursor meta(std::span<const std::uint8_t>(c.Take(metaSize), metaSize));
        try {
            ReadMeta(e, meta);
        } catch (const FormatError&) {
            FailAsset(e.path, "metadata of " + std::to_string(metaSize) + " bytes is too short for a " +
                                  std::string(TypeName(e.type)));
        }
        if (meta.Left() != 0) {
            FailAsset(e.path, "metadata of " + std::to_string(metaSize) + " bytes is too long for a " +
                                  std::string(TypeName(e.type)));
        }
        // The order matters: once offset is known to be within the file, fileSize - offset can't
        // wrap, while offset + size could. In a file of 1000 bytes, offset 900 takes a size of 100
        // but not 101.
        if (e.offset < header.TableEnd() || e.offset > fileSize || e.size > fileSize - e.offset) {
            FailAsset(e.path, "data at offset " + std::to_string(e.offset) + " of " + std::to_string(e.size) +
                                  " bytes lies outside the data of the " + std::to_string(fileSize) +
                                  "-byte file");
        }
        e.key = AssetKey::Of(e.path);
        table.assets.push_back(std::move(e));
    }
    if (c.Left() != 0) Fail(std::to_string(c.Left()) + " stray bytes at the end of the table");
    // Index has to come before the loop, as CheckSprite searches by path. The loop is separate
    // from the reading because a sprite may stand in the table before its texture.
    table.Index();
    for (const auto& e : table.assets) {
        if (e.type == EAssetType::Texture) CheckTexture(e);
        if (e.type == EAssetType::Sprite) CheckSprite(e, table);
    }
    return table;
}

BundleTable BundleTable::Parse(std::span<const std::uint8_t> file) {
    BundleHeader h = ReadHeader(file);
    // Tested here although the other Parse tests it too, because subspan below must not reach past
    // the end of the file.
    if (h.TableEnd() > file.size()) {
        Fail("the table of " + std::to_string(h.tableSize) + " bytes runs past the end of the file (" +
             std::to_string(file.size()) + " bytes)");
    }
    return Parse(h, file.subspan(HEADER_SIZE, h.tableSize), file.size());
}

// Clears first, so it can be called again after the assets change. The lookups hold positions in
// assets, not pointers; inserting, removing or reordering entries makes them stale until the next
// call. A path found twice throws and leaves the lookups half filled.
void BundleTable::Index() {
    byPath_.clear();
    byKey_.clear();
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (!byPath_.emplace(assets[i].path, i).second)
            Fail("asset path " + ResourceNames::Printable(assets[i].path) + " is listed twice");
        if (!assets[i].key.empty()) byKey_.emplace(assets[i].key, i);  // the first with a key wins
    }
}

const BundleEntry* BundleTable::FindByPath(std::string_view path) const {
    auto it = byPath_.find(path);
    // The pointer leads into the assets vector and is good only until that vector changes.
    return it == byPath_.end() ? nullptr : &assets[it->second];
}

const BundleEntry* BundleTable::Find(std::string_view name) const {
    // A full path wins over a key: with assets "x" and "a/x.png", whose key is "x", the name "x"
    // finds the first.
    if (const BundleEntry* e = FindByPath(name)) return e;
    auto it = byKey_.find(name);
    return it == byKey_.end() ? nullptr : &assets[it->second];
}

// Offsets count from the start of the file and so depend on the table's own length. That length
// doesn't depend on them, as each takes 8 bytes whatever its value, so a writer can serialize once
// to measure, fill in the offsets and serialize again.
std::vector<std::uint8_t> BundleTable::SerializeTable() const {
    std::vector<std::uint8_t> out;
    for (const auto& d : dependencies) PutName(out, d);
    std::vector<std::uint8_t> meta;
    for (const auto& e : assets) {
        PutName(out, e.path);
        out.push_back(static_cast<std::uint8_t>(e.type));
        Put64(out, e.offset);
        Put64(out, e.size);
        // The buffer is shared by all entries and must be emptied for each. Metadata is gathered
        // apart from out because its length is written before it.
        meta.clear();
        switch (e.type) {
            case EAssetType::Texture:
                Put32(meta, e.texture.width);
                Put32(meta, e.texture.height);
                meta.push_back(static_cast<std::uint8_t>(e.texture.store));
                break;
            case EAssetType::Sprite:
                // A texture path of 20 bytes makes 2 + 20 + 40 = 62 bytes of metadata, the 40
                // being ten floats.
                PutName(meta, e.sprite.texture);
                for (float f : e.sprite.rect) PutF32(meta, f);
                for (float f : e.sprite.pivot) PutF32(meta, f);
                for (float f : e.sprite.border) PutF32(meta, f);
                break;
            case EAssetType::Audio:
                Put16(meta, e.audio.channels);
                Put32(meta, e.audio.frequency);
                Put16(meta, e.audio.bitsPerSample);
                Put64(meta, e.audio.samples);
                break;
            default:
                break;
        }
        Put16(out, static_cast<std::uint16_t>(meta.size()));
        out.insert(out.end(), meta.begin(), meta.end());
    }
    return out;
}

// tableSize must be the byte count of what SerializeTable returned, as the reader finds the
// table's end from it. The counts are taken from the lists now, so these must not change between
// the two calls. The fields add up to HEADER_SIZE: 4 + 2 + 2 + 4 + 4 + 4 + 4 = 24.
std::vector<std::uint8_t> BundleTable::SerializeHeader(std::uint32_t tableSize) const {
    std::vector<std::uint8_t> out(MAGIC, MAGIC + 4);
    Put16(out, FORMAT_VERSION);
    Put16(out, 0);
    Put32(out, tableSize);
    Put32(out, static_cast<std::uint32_t>(dependencies.size()));
    Put32(out, static_cast<std::uint32_t>(assets.size()));
    Put32(out, 0);
    return out;
}

std::string_view BundleTable::TypeName(EAssetType type) {
    for (const auto& t : TYPES)
        if (t.type == type) return t.name;
    // No row has this name, so TypeFromName doesn't turn it back into a type.
    return "unknown";
}

std::optional<EAssetType> BundleTable::TypeFromName(std::string_view name) {
    for (const auto& t : TYPES)
        if (t.name == name) return t.type;
    return std::nullopt;
}

// Parse asks this before casting the byte to EAssetType, so no entry carries a value without a
// row: 0 and 9 are refused.
bool BundleTable::IsKnownType(std::uint8_t value) {
    for (const auto& t : TYPES)
        if (static_cast<std::uint8_t>(t.type) == value) return true;
    return false;
}

}  // namespace rf::core
