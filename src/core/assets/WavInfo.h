#pragma once
// What a RIFF/WAVE file holds: its sample format and where its samples lie. Audio clips in bundles are
// stored as WAV files; the clip's length, channels, frequency and sample count come from here.
#include <cstddef>
#include <cstdint>
#include <span>

namespace rf::core {

class WavInfo {
  public:
    static constexpr std::uint16_t FORMAT_PCM = 1;
    static constexpr std::uint16_t FORMAT_FLOAT = 3;
    static constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

    std::uint16_t formatTag = FORMAT_PCM;  // PCM or float (an extensible header's sub-format)
    std::uint16_t channels = 0;
    std::uint32_t frequency = 0;  // samples per second and channel
    std::uint16_t bitsPerSample = 0;
    std::uint64_t samples = 0;  // per channel
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;

    // Seconds of sound.
    double Length() const { return frequency ? static_cast<double>(samples) / frequency : 0.0; }

    // Parses the file's chunks; throws FormatError naming what is wrong: not a RIFF/WAVE file, a chunk
    // running past the end, no "fmt " or "data" chunk, or a format other than 8/16/24/32-bit PCM or
    // 32/64-bit float with 1 to 8 channels.
    static WavInfo Parse(std::span<const std::uint8_t> file);
};

}  // namespace rf::core
