/*
 * Checks the given range, notes the two leading integers and leaves the record parsing to
 * core::ZPackTable, whose entries it moves into ZFileInfo objects.
 */
#include "client/formats/ZPackHeader.h"

#include "core/formats/ZPackTable.h"

namespace rf {

std::optional<std::vector<ZFileInfo>> ZPackHeader::ReadInfos(std::span<const std::uint8_t> data,
                                                             std::int64_t off, std::int64_t len) {
    // The two leading integers take 8 bytes, so 7 or fewer count as a header that is still
    // incomplete.
    if (off < 0 || len <= 7 || static_cast<std::int64_t>(data.size()) < off + len) return std::nullopt;
    auto held = data.subspan(static_cast<std::size_t>(off), static_cast<std::size_t>(len));
    // Both fields are set before the parse, so they hold the header's claims even when the result
    // is none.
    infosSize = core::ZPackTable::ReadInt(held, 0);
    fileNum = core::ZPackTable::ReadInt(held, 4);
    auto table = core::ZPackTable::Parse(held);
    if (!table) return std::nullopt;
    std::vector<ZFileInfo> infos;
    infos.reserve(table->entries.size());
    for (auto& e : table->entries) {
        ZFileInfo info;
        info.name = std::move(e.name);
        info.cmpSize = e.cmpSize;
        info.rawSize = e.rawSize;
        infos.push_back(std::move(info));
    }
    return infos;
}

}  // namespace rf
