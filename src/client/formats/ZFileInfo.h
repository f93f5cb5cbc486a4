#pragma once
// One member record of a ZPack header: name, compressed size in the archive, size after decompression.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rf {

class ZFileInfo {
  public:
    std::string name;
    std::int32_t cmpSize = 0;
    std::int32_t rawSize = 0;  // informational; the reader does not check it

    // Fills the record from data at off and returns the bytes it took (2 + name length + 8).
    int Load(std::span<const std::uint8_t> data, int off);
    void Save(std::vector<std::uint8_t>& stream) const;
    int getsavedsize() const { return static_cast<int>(name.size()) + 10; }
};

}  // namespace rf
