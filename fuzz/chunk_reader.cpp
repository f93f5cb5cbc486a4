// libFuzzer target: the chunk-stream reader on arbitrary bytes, whole in memory (read into a buffer and
// taken as views) and fed in pieces; a stream that reads whole delivers what its headers claim.
// Malformed input must end in a FormatError; anything else (a crash, another exception, a hang, a
// large allocation) is a finding.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/FormatError.h"

namespace {

constexpr std::size_t READ_SIZES[] = {1, 7, 4096, 1000000, 1048576, 3 << 20};

void DrainWhole(std::span<const std::uint8_t> stream, std::size_t readSize, std::vector<std::uint8_t>& buf) {
    rf::core::ChunkStreamReader reader(stream);
    try {
        while (reader.Read(buf.data(), readSize) > 0) {
        }
    } catch (const rf::core::FormatError&) {
    }
}

// Views and reads of a whole stream agree, and both agree with the size the headers claim.
void CompareViews(std::span<const std::uint8_t> stream, std::size_t readSize) {
    std::uint64_t claimed = 0;
    bool framed = true;
    try {
        claimed = rf::core::ChunkStreamReader::ClaimedSize(stream);
    } catch (const rf::core::FormatError&) {
        framed = false;
    }
    rf::core::ChunkStreamReader reader(stream);
    std::uint64_t total = 0;
    try {
        for (auto v = reader.ReadView(readSize); !v.empty(); v = reader.ReadView(readSize)) {
            if (v.size() > readSize) __builtin_trap();
            total += v.size();
        }
    } catch (const rf::core::FormatError&) {
        return;
    }
    if (!framed || total != claimed || total != reader.BytesDelivered()) __builtin_trap();
}

void DrainFed(std::span<const std::uint8_t> stream, std::size_t piece, std::size_t readSize,
              std::vector<std::uint8_t>& buf) {
    rf::core::ChunkStreamReader reader;
    try {
        for (std::size_t off = 0; off < stream.size(); off += piece) {
            reader.Feed(stream.subspan(off, std::min(piece, stream.size() - off)));
            while (reader.Read(buf.data(), readSize) > 0) {
            }
        }
        reader.EndInput();
        while (reader.Read(buf.data(), readSize) > 0) {
        }
    } catch (const rf::core::FormatError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static std::vector<std::uint8_t> buf(3 << 20);
    const std::size_t readSize = READ_SIZES[data[0] % std::size(READ_SIZES)];
    const std::size_t piece = 1 + data[0] / 8;
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    DrainWhole(stream, readSize, buf);
    CompareViews(stream, readSize);
    DrainFed(stream, piece, readSize, buf);
    return 0;
}
