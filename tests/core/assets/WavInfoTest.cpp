/*
 * Checks WavInfo::Parse on WAV files put together in memory by Wav, which lets each test choose
 * the header values freely. Accepted files are compared field by field. Refused ones go through
 * ErrorOf, which returns the FormatError text, or "" if the file was accepted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/assets/WavInfo.h"
#include "core/formats/FormatError.h"

namespace rf::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Put(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
// RIFF numbers are stored with the lowest byte first, whatever the machine's own order.
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A WAV file with an optional chunk before "fmt " and the given data size.
Bytes Wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          std::uint32_t dataSize, bool extraChunk = false) {
    Bytes b;
    Put(b, "RIFF");
    Put32(b, 0);  // readers do not rely on it
    Put(b, "WAVE");
    if (extraChunk) {
        Put(b, "LIST");
        // The size says 3 although four bytes follow, as padding is not counted. A reader that
        // moves on by 3 would miss the "fmt " tag by one byte.
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    Put(b, "fmt ");
    Put32(b, 16);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    // Bytes per second, then bytes for one sample of all channels: 22050 Hz in 16-bit stereo gives
    // 88200 and 4.
    Put32(b, rate * channels * bits / 8);
    Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(b, bits);
    Put(b, "data");
    Put32(b, dataSize);
    b.resize(b.size() + dataSize, 0x11);
    return b;
}

std::string ErrorOf(const Bytes& b) {
    try {
        WavInfo::Parse(b);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "";
}

TEST(WavInfo, ReadsFormatAndCountsSamplesPerChannel) {
    // At 4 bytes for both channels together, 88200 bytes hold 22050 samples per channel, which is
    // one second.
    auto info = WavInfo::Parse(Wav(1, 2, 22050, 16, 22050 * 4));
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frequency, 22050u);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.samples, 22050u);
    EXPECT_DOUBLE_EQ(info.Length(), 1.0);
    EXPECT_EQ(info.dataSize, 22050u * 4);

    auto mono8 = WavInfo::Parse(Wav(1, 1, 8000, 8, 4000, /*extraChunk=*/true));
    EXPECT_EQ(mono8.samples, 4000u);
    EXPECT_DOUBLE_EQ(mono8.Length(), 0.5);
    // RIFF header 12, LIST 8 + 4, "fmt " 8 + 16 and the data chunk's own header 8: the samples
    // start at 56.
    EXPECT_EQ(mono8.dataOffset, 12 + 8 + 4 + 8 + 16 + 8u);  // the odd LIST chunk is padded to 4 bytes

    auto flt = WavInfo::Parse(Wav(3, 1, 48000, 32, 48000 * 4 * 2));
    EXPECT_EQ(flt.formatTag, WavInfo::FORMAT_FLOAT);
    EXPECT_DOUBLE_EQ(flt.Length(), 2.0);
}

TEST(WavInfo, RefusesWhatItCannotPlay) {
    auto truncated = Wav(1, 1, 8000, 16, 100);
    // The data chunk still claims 100 bytes, but only 99 are left.
    truncated.resize(truncated.size() - 1);
    auto noData = Wav(1, 1, 8000, 16, 0);
    // With no samples, the last 8 bytes are the tag and size of the data chunk, so this removes
    // the chunk entirely.
    noData.resize(noData.size() - 8);
    Bytes notRiff = Wav(1, 1, 8000, 16, 10);
    notRiff[0] = 'X';
    struct Case {
        Bytes file;
        const char* text;
    };
    // A channel count or frequency of 0 needs its own refusal, because samples and length are
    // found by dividing by them.
    const Case cases[] = {
        {Bytes{}, "not a RIFF/WAVE file"},
        {notRiff, "not a RIFF/WAVE file"},
        {truncated, "chunk \"data\" of 100 bytes runs past the end"},
        {noData, "no \"data\" chunk"},
        {Wav(2, 1, 8000, 4, 10), "unsupported sample format (tag 2, 4 bits)"},
        {Wav(1, 0, 8000, 16, 10), "unsupported channel count 0"},
        {Wav(1, 1, 0, 16, 10), "frequency is 0"},
    };
    for (const auto& c : cases) EXPECT_NE(ErrorOf(c.file).find(c.text), std::string::npos) << ErrorOf(c.file);
}

}  // namespace
}  // namespace rf::core
