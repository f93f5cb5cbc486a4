#pragma once
// Little-endian base-128 integers, the length fields of the chunk stream: seven value bits per byte,
// lowest group first, bit 7 set on every byte but the last.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rf::core {

class VarInt {
  public:
    // Longest encoding of a 64-bit value.
    static constexpr std::size_t MAX_BYTES = 10;

    enum class EStatus : unsigned char {
        Ok,         // value read; `used` bytes consumed
        Truncated,  // the bytes end inside the value
        Overlong,   // more than 64 bits of value
    };
    struct Result {
        EStatus status = EStatus::Truncated;
        std::uint64_t value = 0;
        std::size_t used = 0;
    };

    // Writes value at out (which has room for MAX_BYTES) and returns the bytes written.
    static std::size_t Encode(std::uint64_t value, std::uint8_t* out);
    static std::size_t EncodedSize(std::uint64_t value);
    static Result Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace rf::core
