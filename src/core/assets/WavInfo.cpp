/*
 * Walks the chunks of a RIFF/WAVE file to find the sample format and the place of the sample data,
 * then checks that the format is one it supports. The bytes are not copied: the result holds an
 * offset and a size into the caller's file. The walk ends at the first "data" chunk, so whatever
 * follows it is not looked at.
 */
#include "core/assets/WavInfo.h"

#include <cstring>
#include <string>

#include "core/formats/FormatError.h"

namespace rf::core {
namespace {

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void Fail(const std::string& what) {
    throw FormatError("WAV: " + what);
}

}  // namespace

WavInfo WavInfo::Parse(std::span<const std::uint8_t> file) {
    // The size field in bytes 4 to 7 is not compared with the real length.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        Fail("not a RIFF/WAVE file");
    WavInfo info;
    bool haveFormat = false, haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= file.size() && !haveData) {
        const std::uint8_t* chunk = file.data() + pos;
        const std::uint64_t size = U32(chunk + 4);
        const std::size_t body = pos + 8;
        // Compared by subtraction: the loop condition keeps body within the file, so the right
        // side cannot wrap.
        if (size > file.size() - body) {
            Fail("chunk \"" + std::string(reinterpret_cast<const char*>(chunk), 4) + "\" of " +
                 std::to_string(size) + " bytes runs past the end of the file");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 15.
            if (size < 16) Fail("format chunk is too short");
            const std::uint8_t* f = file.data() + body;
            info.formatTag = U16(f);
            info.channels = U16(f + 2);
            info.frequency = U32(f + 4);
            info.bitsPerSample = U16(f + 14);
            if (info.formatTag == FORMAT_EXTENSIBLE) {
                // The sub-format GUID begins with the plain format tag.
                if (size < 40) Fail("extensible format chunk is too short");
                info.formatTag = U16(f + 24);
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) Fail("\"data\" comes before \"fmt \"");
            info.dataOffset = body;
            info.dataSize = static_cast<std::size_t>(size);
            haveData = true;
        }
        // A 5-byte chunk moves pos on by 6. If the pad byte of a last chunk is absent, pos lands
        // one past the end and the loop just stops.
        pos = body + static_cast<std::size_t>(size) + (size & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat) Fail("no \"fmt \" chunk");
    if (!haveData) Fail("no \"data\" chunk");
    const bool pcm = info.formatTag == FORMAT_PCM && (info.bitsPerSample == 8 || info.bitsPerSample == 16 ||
                                                      info.bitsPerSample == 24 || info.bitsPerSample == 32);
    const bool flt = info.formatTag == FORMAT_FLOAT && (info.bitsPerSample == 32 || info.bitsPerSample == 64);
    if (!pcm && !flt) {
        Fail("unsupported sample format (tag " + std::to_string(info.formatTag) + ", " +
             std::to_string(info.bitsPerSample) + " bits)");
    }
    if (info.channels < 1 || info.channels > 8)
        Fail("unsupported channel count " + std::to_string(info.channels));
    if (info.frequency == 0) Fail("frequency is 0");
    // The checks above leave at least one channel and 8 bits, so the divisor is never 0.
    const std::size_t frame = static_cast<std::size_t>(info.channels) * (info.bitsPerSample / 8);
    // A trailing partial frame is not counted: 1002 bytes of 16-bit stereo have 4-byte frames and
    // give 250 samples.
    info.samples = info.dataSize / frame;
    return info;
}

}  // namespace rf::core
