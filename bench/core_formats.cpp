// Chunk-stream reading and writing against the bare LZ4 calls on the same blocks, side by side in one
// run. Data: 256 MiB (RF_BENCH_MB to change), half generated words, a quarter smooth gradients with
// noise, a quarter random bytes.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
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

constexpr int REPETITIONS = 5;
constexpr std::size_t BLOCK = ChunkStreamWriter::DEFAULT_BLOCK_SIZE;
constexpr std::size_t STEP = 1000000;

using bench::DataSize;
using bench::FigureReporter;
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
        return x;
    }();
    return f;
}

template <typename Body>
void Timed(benchmark::State& state, Body body) {
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * F().data.size()));
}

// Reads of one chunk each into a 1 MiB buffer: every chunk is decoded straight into it.
void ReadWholeChunks(benchmark::State& state) {
    Bytes buf(BLOCK);
    Timed(state, [&] {
        ChunkStreamReader r{std::span<const std::uint8_t>(F().stream)};
        std::size_t total = 0;
        while (std::size_t n = r.Read(buf.data(), buf.size())) total += n;
        benchmark::DoNotOptimize(total);
    });
}

void RawDecode(benchmark::State& state) {
    Bytes buf(BLOCK);
    Timed(state, [&] {
        std::size_t total = 0;
        for (const auto& b : F().blocks) {
            if (b.compressed) {
                total += static_cast<std::size_t>(LZ4_decompress_safe(
                    reinterpret_cast<const char*>(b.payload), reinterpret_cast<char*>(buf.data()),
                    static_cast<int>(b.payloadSize), static_cast<int>(BLOCK)));
            } else {
                std::memcpy(buf.data(), b.payload, b.rawSize);
                total += b.rawSize;
            }
        }
        benchmark::DoNotOptimize(total);
    });
}

// The 1,000,000-byte steps of the client's copy loops.
void ReadSteps(benchmark::State& state) {
    Bytes buf(STEP);
    Timed(state, [&] {
        ChunkStreamReader r{std::span<const std::uint8_t>(F().stream)};
        std::size_t total = 0;
        while (std::size_t n = r.Read(buf.data(), buf.size())) total += n;
        benchmark::DoNotOptimize(total);
    });
}

// Decode each block, then the one copy that hands its bytes out in 1,000,000-byte steps.
void RawDecodeAndCopy(benchmark::State& state) {
    Bytes tmp(BLOCK), buf(STEP);
    Timed(state, [&] {
        std::size_t fill = 0, total = 0;
        for (const auto& b : F().blocks) {
            const std::uint8_t* src = b.payload;
            if (b.compressed) {
                LZ4_decompress_safe(reinterpret_cast<const char*>(b.payload),
                                    reinterpret_cast<char*>(tmp.data()), static_cast<int>(b.payloadSize),
                                    static_cast<int>(BLOCK));
                src = tmp.data();
            }
            std::size_t left = b.rawSize;
            while (left > 0) {
                std::size_t n = std::min(left, STEP - fill);
                std::memcpy(buf.data() + fill, src, n);
                src += n;
                left -= n;
                fill += n;
                total += n;
                if (fill == STEP) fill = 0;
            }
        }
        benchmark::DoNotOptimize(total);
    });
}

void Write(benchmark::State& state) {
    Timed(state, [&] {
        std::size_t at = 0;
        std::uint8_t* out = F().out.data();
        ChunkStreamWriter w([&](const std::uint8_t* d, std::size_t n) {
            std::memcpy(out + at, d, n);
            at += n;
        });
        w.Write(F().data);
        w.Flush();
        benchmark::DoNotOptimize(at);
    });
}

void RawHc(benchmark::State& state) {
    Timed(state, [&] {
        std::size_t at = 0;
        const Bytes& d = F().data;
        for (std::size_t off = 0; off < d.size(); off += BLOCK) {
            int n = static_cast<int>(std::min(BLOCK, d.size() - off));
            int c = LZ4_compress_HC(reinterpret_cast<const char*>(d.data() + off),
                                    reinterpret_cast<char*>(F().out.data() + at), n, n,
                                    ChunkStreamWriter::HC_LEVEL);
            at += c > 0 ? static_cast<std::size_t>(c) : static_cast<std::size_t>(n);
        }
        benchmark::DoNotOptimize(at);
    });
}

}  // namespace

int main(int argc, char** argv) {
    bench::InitializeBenchmarks(argc, argv);
    F();  // the data and its stream, made before anything is timed
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        bench::AddTimed(name, fn, REPETITIONS);
    };
    add("read_whole_chunks", ReadWholeChunks);
    add("raw_decode", RawDecode);
    add("read_1m_steps", ReadSteps);
    add("raw_decode_and_copy", RawDecodeAndCopy);
    add("write", Write);
    add("raw_hc", RawHc);
    FigureReporter reporter(::isatty(1) != 0);
    bench::RunBenchmarks(reporter);
    auto ratio = [&](const char* anchor, const char* measured) { return reporter.Ratio(anchor, measured); };
    std::printf("formats.chunk_read_whole_vs_raw_decode: %.3f (goal >= 0.90)\n",
                ratio("raw_decode", "read_whole_chunks"));
    std::printf("formats.chunk_read_steps_vs_decode_and_copy: %.3f (goal >= 0.90)\n",
                ratio("raw_decode_and_copy", "read_1m_steps"));
    std::printf("formats.chunk_write_vs_raw_hc: %.3f (goal >= 0.95)\n", ratio("raw_hc", "write"));
    return 0;
}
