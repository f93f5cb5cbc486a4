#pragma once
// One member handed to the archive writer: its name, its bytes, and the compressed form compress() makes.
#include <cstdint>
#include <string>
#include <vector>

#include "client/formats/ZFileInfo.h"

namespace rf {

class ZSourceData {
  public:
    std::string name;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> cmpdata;

    // Fills cmpdata with data as a chunk stream (high compression, 1,048,576-byte blocks).
    void compress();
    // The member's record; throws core::FormatError when a size does not fit 32 bits.
    ZFileInfo getinfo() const;
};

}  // namespace rf
