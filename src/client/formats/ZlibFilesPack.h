#pragma once
// The ZPack archive writer and the little-endian field helpers of the format.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/formats/ZSourceData.h"

namespace rf {

class ZlibFilesPack {
  public:
    static constexpr int MAX_INFO_SIZE = 10240;

    static int readword(std::span<const std::uint8_t> data, int off);
    static std::int32_t readint(std::span<const std::uint8_t> data, int off);
    // Reads a 16-bit length and that many UTF-8 bytes; advances off past both.
    static std::string readstr(std::span<const std::uint8_t> data, int& off);
    static void writeword(std::vector<std::uint8_t>& stream, int w);
    static void writeint(std::vector<std::uint8_t>& stream, std::int32_t i);
    static void writestr(std::vector<std::uint8_t>& stream, std::string_view s);

    // Compresses every source and writes the archive at savePath; returns the file's length. The file
    // appears only when complete: a header over MAX_INFO_SIZE ("ZlibFilesPack infos size not match") or
    // a write error leaves any earlier file at savePath as it was.
    static std::int64_t GeneratePack(const std::string& savePath, std::vector<ZSourceData>& sources);
};

}  // namespace rf
