// Frame reassembly in the core codec against a hand-written loop over the same reads: 1 GiB of frames
// of random sizes (16 B to 64 KiB), scrambled, fed in 8,192-byte reads from memory (a 64 MiB stream
// passed 16 times, so neither disk nor network plays a part). Both unscramble into a reused buffer and
// copy each body out once into a reused vector.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "core/wire/FrameCodec.h"
#include "core/wire/FrameReassembler.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;

constexpr int REPETITIONS = 7;
constexpr std::size_t READ = 8192;
constexpr std::size_t STREAM_BYTES = 64u << 20;
constexpr int PASSES = 16;  // 16 x 64 MiB = 1 GiB
constexpr std::uint8_t KEY = 0xA5;

struct Fixture {
    Bytes stream;
    std::size_t frames = 0;
};

Fixture& F() {
    static Fixture f = [] {
        Fixture x;
        bench::Rng rng;
        Bytes body;
        while (x.stream.size() < STREAM_BYTES) {
            body.resize(16 + rng.Next() % (65536 - 16 + 1));
            for (auto& b : body) b = static_cast<std::uint8_t>(rng.Next());
            core::FrameCodec::AppendFrame(x.stream, body, KEY);
            ++x.frames;
        }
        return x;
    }();
    return f;
}

// What the caller does with a body: one copy into a reused vector, and a checksum so nothing is elided.
struct Taker {
    Bytes out;
    std::uint64_t sum = 0, count = 0;
    void Take(const std::uint8_t* p, std::size_t n) {
        out.assign(p, p + n);
        sum += out[n / 2] + n;
        ++count;
    }
};

void Check(const Taker& t) {
    if (t.count != F().frames * PASSES) {
        std::fprintf(stderr, "bench_core_wire: lost frames (%llu of %llu)\n",
                     static_cast<unsigned long long>(t.count),
                     static_cast<unsigned long long>(F().frames * PASSES));
        std::exit(1);
    }
}

bench::Sample Codec() {
    const Bytes& s = F().stream;
    Taker t;
    bench::Sample sample = bench::Measure([&] {
        core::FrameReassembler r(KEY, 0);
        for (int pass = 0; pass < PASSES; ++pass) {
            for (std::size_t off = 0; off < s.size(); off += READ) {
                r.Feed(std::span(s).subspan(off, std::min(READ, s.size() - off)));
                std::span<const std::uint8_t> body;
                while (r.Next(body)) t.Take(body.data(), body.size());
            }
        }
    });
    Check(t);
    return sample;
}

// The hand-written loop: the unconsumed tail moved to the front, the read unscrambled a word at a
// time after it, every complete frame's body copied out.
bench::Sample HandLoop() {
    const Bytes& s = F().stream;
    Taker t;
    bench::Sample sample = bench::Measure([&] {
        Bytes buf(1 << 17);
        std::size_t have = 0;
        const std::uint64_t wide = 0x0101010101010101ull * KEY;
        for (int pass = 0; pass < PASSES; ++pass) {
            for (std::size_t off = 0; off < s.size(); off += READ) {
                const std::size_t n = std::min(READ, s.size() - off);
                if (have + n > buf.size()) buf.resize(2 * (have + n));
                const std::uint8_t* src = s.data() + off;
                std::uint8_t* dst = buf.data() + have;
                std::size_t i = 0;
                for (; i + 8 <= n; i += 8) {
                    std::uint64_t w;
                    std::memcpy(&w, src + i, 8);
                    w ^= wide;
                    std::memcpy(dst + i, &w, 8);
                }
                for (; i < n; ++i) dst[i] = src[i] ^ KEY;
                have += n;
                std::size_t pos = 0;
                while (have - pos > 6) {
                    std::int32_t total;
                    std::memcpy(&total, buf.data() + pos + 2, 4);
                    if (have - pos < static_cast<std::size_t>(total)) break;
                    t.Take(buf.data() + pos + 6, static_cast<std::size_t>(total) - 6);
                    pos += static_cast<std::size_t>(total);
                }
                if (pos) {
                    std::memmove(buf.data(), buf.data() + pos, have - pos);
                    have -= pos;
                }
            }
        }
    });
    Check(t);
    return sample;
}

}  // namespace

int main() {
    F();
    bench::Pair pair("hand-written loop", "core reassembler");
    pair.Run(bench::Repetitions(REPETITIONS), HandLoop, Codec);
    pair.PrintTimes();
    bench::PrintFigure("wire.reassembly_vs_hand_loop", pair.Speed(), ">=", 0.80,
                       "(1 GiB of 16 B..64 KiB frames in 8 KiB reads from memory)");
    return 0;
}
