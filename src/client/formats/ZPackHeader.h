#pragma once
// The fixed part of a ZPack header and the parse of the whole header.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "client/formats/ZFileInfo.h"

namespace rf {

class ZPackHeader {
  public:
    std::int32_t infosSize = 0;
    std::int32_t fileNum = 0;

    // Parses a header from len valid bytes at off. Gives none while the header is incomplete; throws
    // core::FormatError("ReadInfos Info Error") for a header that cannot be valid (negative or
    // overflowing sizes, records past the header).
    std::optional<std::vector<ZFileInfo>> ReadInfos(std::span<const std::uint8_t> data, std::int64_t off,
                                                    std::int64_t len);
};

}  // namespace rf
