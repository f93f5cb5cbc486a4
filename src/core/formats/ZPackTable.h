#pragma once
// The ZPack header: total header size, member count and one record per member (name, compressed and
// raw size), all little-endian. The header is at most MAX_INFO_SIZE bytes and is also the offset of the
// first member's data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rf::core {

struct ZPackEntry {
    std::string name;
    std::int32_t cmpSize = 0;
    std::int32_t rawSize = 0;
};

class ZPackTable {
  public:
    static constexpr std::int32_t MAX_INFO_SIZE = 10240;
    static constexpr std::int32_t FIXED_SIZE = 8;     // infosSize and fileNum
    static constexpr std::int32_t RECORD_FIXED = 10;  // name length, cmpSize, rawSize

    std::int32_t infosSize = FIXED_SIZE;
    std::int32_t fileNum = 0;
    std::vector<ZPackEntry> entries;

    // Parses the header from the bytes held so far. Gives none while the header is incomplete (fewer
    // than 8 bytes, or fewer than infosSize). Throws FormatError("ReadInfos Info Error") for a header
    // that no further bytes could mend: infosSize below 8, a negative count or compressed size, records
    // that run past infosSize (a negative rawSize is informational and accepted). A header claiming more than MAX_INFO_SIZE stays incomplete; the caller gives up
    // once it holds MAX_INFO_SIZE bytes.
    static std::optional<ZPackTable> Parse(std::span<const std::uint8_t> held);

    // The header's bytes for these entries; throws FormatError("ZlibFilesPack infos size not match")
    // when they exceed MAX_INFO_SIZE.
    static std::vector<std::uint8_t> Serialize(std::span<const ZPackEntry> entries);
    static std::int64_t InfosSizeFor(std::span<const ZPackEntry> entries);

    static std::uint16_t ReadWord(std::span<const std::uint8_t> data, std::size_t off);
    static std::int32_t ReadInt(std::span<const std::uint8_t> data, std::size_t off);
    static void WriteWord(std::vector<std::uint8_t>& out, std::uint16_t w);
    static void WriteInt(std::vector<std::uint8_t>& out, std::int32_t i);
};

}  // namespace rf::core
