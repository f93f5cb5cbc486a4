#pragma once
// The codec over LZ4 chunk streams: 1,048,576-byte blocks, high compression, the safe block decoder.
#include "client/formats/CompressBase.h"

namespace rf {

class LZ4Compress : public CompressBase {
  public:
    bool Compress(const std::string& openFilePath, const std::string& saveFilePath) override;
    bool Compress(std::span<const std::uint8_t> data, const std::string& saveFilePath) override;
    // Throws core::FormatError for a malformed stream.
    std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data) override;
    // False on any failure (LastError() says why); the file then is not created or replaced.
    bool DecompressCheck(std::span<const std::uint8_t> data, const std::string& saveFilePath) override;
    // One read of up to BUFFER_SIZE bytes is written per step. The output file appears at the end;
    // a failure, or dropping the task before its end, leaves no file under saveFilePath.
    engine::Enumerator Decompress(std::vector<std::uint8_t> data, std::string saveFilePath) override;
    engine::Enumerator Decompress(std::string openFilePath, std::string saveFilePath) override;
    engine::Enumerator DecompressInPlace(std::span<const std::uint8_t> data,
                                         std::string saveFilePath) override;
};

}  // namespace rf
