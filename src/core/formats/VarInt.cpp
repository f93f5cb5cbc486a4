/*
 * Converts 64-bit integers to and from their base-128 form, reporting bad input through a status
 * instead of an exception.
 */
#include "core/formats/VarInt.h"

namespace rf::core {

std::size_t VarInt::Encode(std::uint64_t value, std::uint8_t* out) {
    std::size_t n = 0;
    while (value >= 0x80) {
        // The cast keeps the low eight bits and the OR forces bit 7 on: 300 (0x12C) gives 0xAC,
        // then 300 >> 7 = 2 is written as 0x02.
        out[n++] = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<std::uint8_t>(value);
    return n;
}

std::size_t VarInt::EncodedSize(std::uint64_t value) {
    std::size_t n = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++n;
    }
    return n;
}

VarInt::Result VarInt::Decode(std::span<const std::uint8_t> bytes) {
    Result r;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t b = bytes[i];
        unsigned shift = static_cast<unsigned>(7 * i);
        // The tenth byte may carry only the top bit of a 64-bit value.
        if (i == MAX_BYTES - 1 && (b & 0x7E) != 0) {
            // Nine bytes supply 63 bits, so anything above bit 0 here would be shifted out of
            // value unnoticed.
            r.status = EStatus::Overlong;
            return r;
        }
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            r.status = EStatus::Ok;
            r.value = value;
            r.used = i + 1;
            return r;
        }
        if (i == MAX_BYTES - 1) {
            r.status = EStatus::Overlong;
            return r;
        }
    }
    // Empty input, or nothing but continuation bytes, ends here with the default Truncated and
    // used 0.
    return r;
}

}  // namespace rf::core
