#pragma once
// The byte rules of the scripts' message bodies. Integers are little-endian; single-precision floats
// are big-endian both ways; doubles are written big-endian but read as they stand (little-endian), an
// asymmetry the game server has always lived with, so a double written and read back does not
// round-trip. Text is Big5 (code page 950), without a length prefix or a terminator.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rf::core {

class DataEncoding {
  public:
    static void PutUInt16(std::uint8_t* out, std::uint16_t v) {
        out[0] = static_cast<std::uint8_t>(v);
        out[1] = static_cast<std::uint8_t>(v >> 8);
    }
    static void PutUInt32(std::uint8_t* out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static void PutUInt64(std::uint8_t* out, std::uint64_t v) {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    static void PutFloat(std::uint8_t* out, float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (24 - 8 * i));
    }
    static void PutDouble(std::uint8_t* out, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }

    static std::uint16_t GetUInt16(const std::uint8_t* p) {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    static std::uint32_t GetUInt32(const std::uint8_t* p) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        return v;
    }
    static std::uint64_t GetUInt64(const std::uint8_t* p) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return v;
    }
    static float GetFloat(const std::uint8_t* p) {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(p[i]) << (24 - 8 * i);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    static double GetDouble(const std::uint8_t* p) {
        const std::uint64_t bits = GetUInt64(p);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }

    // UTF-8 text to Big5 bytes (characters Big5 lacks become '?') and back (bad bytes become U+FFFD).
    static std::string EncodeText(std::string_view utf8);
    static std::string DecodeText(std::string_view big5);
};

}  // namespace rf::core
