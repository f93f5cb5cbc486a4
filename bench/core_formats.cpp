// Chunk-stream reading and writing against the bare LZ4 calls on the same blocks, in alternating pairs
// in one run. All in memory. Data: 256 MiB (RF_BENCH_MB to change), half generated words, a quarter
// smooth gradients with noise, a quarter random bytes; the writer's figures use its first 64 MiB.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSupport.h"
#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/VarInt.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;
using rf::core::ChunkStreamReader;
using rf::core::ChunkStreamWriter;
using rf::core::VarInt;

constexpr int REPETITIONS = 7;
// The reads take a fraction of a second per side: more of them, so a busy machine moves the median little.
constexpr int READ_REPETITIONS = 15;
// The encoder is slow enough that a quarter of the data gives as steady a ratio.
constexpr std::size_t WRITE_BYTES = 64u << 20;
constexpr std::size_t BLOCK = ChunkStreamWriter::DEFAULT_BLOCK_SIZE;
constexpr std::size_t STEP = 1000000;

using bench::DataSize;
using bench::MakeData;

struct Block {
    bool compressed;
    const std::uint8_t* payload;
    std::size_t payloadSize, rawSize;
};

struct Fixture {
    Bytes data, stream;
    std::vector<Block> blocks;
    Bytes out;
};

Fixture& F() {
    static Fixture f = [] {
        Fixture x;
        x.data = MakeData(DataSize());
        ChunkStreamWriter w(
            [&x](const std::uint8_t* d, std::size_t n) { x.stream.insert(x.stream.end(), d, d + n); });
        w.Write(x.data);
        w.Flush();
        std::span<const std::uint8_t> s(x.stream);
        std::size_t off = 0;
        while (off < s.size()) {
            auto fl = VarInt::Decode(s.subspan(off));
            auto raw = VarInt::Decode(s.subspan(off + fl.used));
            std::size_t used = fl.used + raw.used, payload = raw.value;
            if (fl.value & 1) {
                auto c = VarInt::Decode(s.subspan(off + used));
                used += c.used;
                payload = c.value;
            }
            x.blocks.push_back({(fl.value & 1) != 0, s.data() + off + used, payload, raw.value});
            off += used + payload;
        }
        x.out.resize(x.data.size() + BLOCK);
        std::memset(x.out.data(), 0, x.out.size());  // touched once, so no side pays the first faults
        return x;
    }();
    return f;
}

// Reads of one chunk each into a 1 MiB buffer: every chunk is decoded straight into it.
std::size_t ReadWholeChunks(Bytes& buf) {
    ChunkStreamReader r{std::span<const std::uint8_t>(F().stream)};
    std::size_t total = 0;
    while (std::size_t n = r.Read(buf.data(), buf.size())) total += n;
    return total;
}

// The careful hand-written loop: each block decoded by the bare call into one buffer, a stored block
// copied there (a read into a buffer has to).
std::size_t RawDecode(Bytes& buf) {
    std::size_t total = 0;
    for (const auto& b : F().blocks) {
        if (b.compressed) {
            total += static_cast<std::size_t>(LZ4_decompress_safe(
                reinterpret_cast<const char*>(b.payload), reinterpret_cast<char*>(buf.data()),
                static_cast<int>(b.payloadSize), static_cast<int>(buf.size())));
        } else {
            std::memcpy(buf.data(), b.payload, b.rawSize);
            total += b.rawSize;
        }
    }
    return total;
}

// The client's 1,000,000-byte steps, as it takes them: views of the decoded chunk, no copy.
std::size_t ReadSteps() {
    ChunkStreamReader r{std::span<const std::uint8_t>(F().stream)};
    std::size_t total = 0;
    for (;;) {
        auto v = r.ReadView(STEP);
        if (v.empty()) break;
        benchmark::DoNotOptimize(v.data());
        total += v.size();
    }
    return total;
}

// The same chunks decoded with no copy at all: compressed blocks into one buffer, stored ones used
// where they lie.
std::size_t RawDecodeNoCopy(Bytes& buf) {
    std::size_t total = 0;
    for (const auto& b : F().blocks) {
        if (b.compressed) {
            total += static_cast<std::size_t>(LZ4_decompress_safe(
                reinterpret_cast<const char*>(b.payload), reinterpret_cast<char*>(buf.data()),
                static_cast<int>(b.payloadSize), static_cast<int>(buf.size())));
        } else {
            benchmark::DoNotOptimize(b.payload);
            total += b.rawSize;
        }
    }
    return total;
}

std::span<const std::uint8_t> WriteData() {
    return std::span<const std::uint8_t>(F().data).first(std::min(F().data.size(), WRITE_BYTES));
}

std::size_t Write() {
    std::size_t at = 0;
    std::uint8_t* out = F().out.data();
    ChunkStreamWriter w([&](const std::uint8_t* d, std::size_t n) {
        std::memcpy(out + at, d, n);
        at += n;
    });
    w.Write(WriteData());
    w.Flush();
    return at;
}

// The bare encoder on the same blocks, with its state made once as a careful caller keeps it.
std::size_t RawHc(char* state) {
    std::size_t at = 0;
    auto d = WriteData();
    for (std::size_t off = 0; off < d.size(); off += BLOCK) {
        int n = static_cast<int>(std::min(BLOCK, d.size() - off));
        int c = LZ4_compress_HC_extStateHC(state, reinterpret_cast<const char*>(d.data() + off),
                                           reinterpret_cast<char*>(F().out.data() + at), n, n,
                                           ChunkStreamWriter::HC_LEVEL);
        at += c > 0 ? static_cast<std::size_t>(c) : static_cast<std::size_t>(n);
    }
    return at;
}

}  // namespace

int main() {
    using bench::Measure;
    const int reps = bench::Repetitions(REPETITIONS);
    const int readReps = bench::Repetitions(READ_REPETITIONS);
    F();  // the data and its stream, made before anything is timed
    const double mib = static_cast<double>(F().data.size()) / 1048576.0;
    std::printf("%.0f MiB in %zu chunks, %d repetitions, pairs alternating\n", mib, F().blocks.size(), reps);
    Bytes buf(BLOCK);

    bench::Pair whole("raw LZ4_decompress_safe", "ChunkStreamReader::Read 1 MiB");
    whole.Run(
        readReps, [&] { return Measure([&] { benchmark::DoNotOptimize(RawDecode(buf)); }); },
        [&] { return Measure([&] { benchmark::DoNotOptimize(ReadWholeChunks(buf)); }); });
    whole.PrintTimes();

    bench::Pair steps("raw decode, no copy", "ChunkStreamReader::ReadView 1,000,000");
    steps.Run(
        readReps, [&] { return Measure([&] { benchmark::DoNotOptimize(RawDecodeNoCopy(buf)); }); },
        [&] { return Measure([&] { benchmark::DoNotOptimize(ReadSteps()); }); });
    steps.PrintTimes();

    auto hcState = std::make_unique<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
    bench::Pair write("raw LZ4_compress_HC_extStateHC", "ChunkStreamWriter");
    write.Run(
        reps, [&] { return Measure([&] { benchmark::DoNotOptimize(RawHc(hcState.get())); }); },
        [&] { return Measure([&] { benchmark::DoNotOptimize(Write()); }); });
    write.PrintTimes();

    bench::PrintFigure("formats.chunk_read_whole_vs_raw_decode", whole.Speed(), ">=", 0.95,
                       bench::Format("%.0fMiB", mib));
    bench::PrintFigure("formats.chunk_read_steps_vs_raw_decode", steps.Speed(), ">=", 0.90,
                       bench::Format("%.0fMiB", mib));
    bench::PrintFigure("formats.chunk_write_vs_raw_hc", write.Speed(), ">=", 0.95,
                       bench::Format("%.0fMiB", static_cast<double>(WriteData().size()) / 1048576.0));
    return 0;
}
