#pragma once
// Reads a message body by the scripts' rules. Every read except ReadFloat and ReadBuffer first checks
// that enough bytes remain; when they do not it consumes nothing and gives its short-data value (false,
// 0, "" or no bytes). ReadFloat and ReadBuffer on short data, and a negative count, throw WireError.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/ByteStream.h"

namespace rf::core {

class DataReader {
  public:
    explicit DataReader(ByteStream& stream) : s_(stream) {}

    bool ReadBoolean();
    std::uint8_t ReadByte();
    std::uint16_t ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    // n Big5 bytes as UTF-8 text.
    std::string ReadString(std::int64_t n);
    // n bytes, or nothing when fewer remain.
    std::optional<std::vector<std::uint8_t>> ReadBytes(std::int64_t n);
    // A 4-byte signed count, then that many bytes.
    std::string ReadBuffer();

  private:
    ByteStream& s_;
};

}  // namespace rf::core
