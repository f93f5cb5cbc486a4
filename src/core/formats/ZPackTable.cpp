/*
 * Converts between the header's bytes and a list of entries. Parse() can be called again and again
 * on a growing prefix, and starts afresh each time. The read helpers do no bounds checks of their
 * own, so Parse() checks each range before it calls them. Serialize() writes the same layout back.
 */
#include "core/formats/ZPackTable.h"

#include "core/formats/FormatError.h"

namespace rf::core {

std::uint16_t ZPackTable::ReadWord(std::span<const std::uint8_t> data, std::size_t off) {
    return static_cast<std::uint16_t>(data[off] | (data[off + 1] << 8));
}

std::int32_t ZPackTable::ReadInt(std::span<const std::uint8_t> data, std::size_t off) {
    // The value is assembled unsigned so that a top byte of 0x80 or more shifts cleanly; the final
    // cast turns 0xFFFFFFFF into -1.
    std::uint32_t v =
        static_cast<std::uint32_t>(data[off]) | (static_cast<std::uint32_t>(data[off + 1]) << 8) |
        (static_cast<std::uint32_t>(data[off + 2]) << 16) | (static_cast<std::uint32_t>(data[off + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

void ZPackTable::WriteWord(std::vector<std::uint8_t>& out, std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
}

void ZPackTable::WriteInt(std::vector<std::uint8_t>& out, std::int32_t i) {
    auto v = static_cast<std::uint32_t>(i);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

std::optional<ZPackTable> ZPackTable::Parse(std::span<const std::uint8_t> held) {
    if (held.size() < static_cast<std::size_t>(FIXED_SIZE)) return std::nullopt;
    ZPackTable t;
    t.infosSize = ReadInt(held, 0);
    t.fileNum = ReadInt(held, 4);
    // Tested as soon as eight bytes are held, so a broken header fails without waiting for the
    // rest of it.
    if (t.infosSize < FIXED_SIZE || t.fileNum < 0) throw FormatError(READ_INFOS_ERROR_TEXT);
    if (t.infosSize > MAX_INFO_SIZE || held.size() < static_cast<std::size_t>(t.infosSize))
        return std::nullopt;
    const std::size_t end = static_cast<std::size_t>(t.infosSize);
    // A record takes at least RECORD_FIXED bytes, which bounds fileNum before the reserve below:
    // infosSize 58 leaves 50 bytes, so 5 members pass and 6 are refused. The 64-bit product cannot
    // overflow.
    if (static_cast<std::int64_t>(t.fileNum) * RECORD_FIXED > t.infosSize - FIXED_SIZE) {
        throw FormatError(READ_INFOS_ERROR_TEXT);
    }
    t.entries.reserve(static_cast<std::size_t>(t.fileNum));
    std::size_t off = FIXED_SIZE;
    for (std::int32_t i = 0; i < t.fileNum; ++i) {
        if (off + 2 > end) throw FormatError(READ_INFOS_ERROR_TEXT);
        std::size_t n = ReadWord(held, off);
        // The whole record must fit before it is read. With a 3-byte name at offset 8, the name
        // starts at 10, cmpSize at 13 and rawSize at 17, and the next record at 21.
        if (off + RECORD_FIXED + n > end) throw FormatError(READ_INFOS_ERROR_TEXT);
        ZPackEntry e;
        e.name.assign(reinterpret_cast<const char*>(held.data() + off + 2), n);
        e.cmpSize = ReadInt(held, off + 2 + n);
        e.rawSize = ReadInt(held, off + 6 + n);
        // rawSize only informs; a negative one is carried as it is and changes nothing.
        if (e.cmpSize < 0) throw FormatError(READ_INFOS_ERROR_TEXT);
        t.entries.push_back(std::move(e));
        off += RECORD_FIXED + n;
    }
    return t;
}

std::int64_t ZPackTable::InfosSizeFor(std::span<const ZPackEntry> entries) {
    std::int64_t size = FIXED_SIZE;
    for (const auto& e : entries) size += RECORD_FIXED + static_cast<std::int64_t>(e.name.size());
    return size;
}

std::vector<std::uint8_t> ZPackTable::Serialize(std::span<const ZPackEntry> entries) {
    const std::int64_t infosSize = InfosSizeFor(entries);
    // This limit also keeps the narrowing casts below exact: 10240 bytes hold at most 1023
    // records, and a name of at most 10222 bytes.
    if (infosSize > MAX_INFO_SIZE) throw FormatError(INFOS_SIZE_TEXT);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(infosSize));
    WriteInt(out, static_cast<std::int32_t>(infosSize));
    WriteInt(out, static_cast<std::int32_t>(entries.size()));
    for (const auto& e : entries) {
        WriteWord(out, static_cast<std::uint16_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        WriteInt(out, e.cmpSize);
        WriteInt(out, e.rawSize);
    }
    return out;
}

}  // namespace rf::core
