#pragma once
// A 16-bit PCM WAV file: the "fmt " chunk, then a "data" chunk of frames samples per channel, every
// byte of it fill.
#include <cstdint>
#include <string>

namespace rf::test {

inline std::string PcmWav(std::uint16_t channels, std::uint32_t rate, std::uint32_t frames,
                          char fill = '\0') {
    const std::uint32_t dataSize = frames * channels * 2;
    std::string b;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(static_cast<char>(v));
        b.push_back(static_cast<char>(v >> 8));
    };
    b += "RIFF";
    u32(36 + dataSize);
    b += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    b += "data";
    u32(dataSize);
    b.append(dataSize, fill);
    return b;
}

}  // namespace rf::test
