// libFuzzer target: the frame reassembler on arbitrary bytes in arbitrary reads. Whatever the split,
// the frames handed out (and whether the stream breaks) must be the same as for the whole input in one
// read; a broken length must end in a WireError; nothing may crash, over-read or grow past the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/wire/FrameReassembler.h"
#include "core/wire/WireError.h"

namespace {

struct Outcome {
    std::vector<std::string> bodies;
    bool broken = false;
    std::size_t buffered = 0;
};

Outcome Run(std::span<const std::uint8_t> stream, std::uint8_t key, std::uint64_t maxFrame,
            std::uint32_t seed) {
    rf::core::FrameReassembler r(key, maxFrame);
    Outcome o;
    std::size_t off = 0;
    std::uint32_t s = seed | 1;
    try {
        while (off < stream.size()) {
            std::size_t n = stream.size() - off;
            if (seed) {
                s ^= s << 13, s ^= s >> 17, s ^= s << 5;
                n = std::min<std::size_t>(n, 1 + s % 9000);
            }
            r.Feed(stream.subspan(off, n));
            off += n;
            std::span<const std::uint8_t> body;
            while (r.Next(body)) o.bodies.emplace_back(body.begin(), body.end());
            if (r.Buffered() > off) std::abort();
        }
    } catch (const rf::core::WireError&) {
        o.broken = true;
    }
    o.buffered = r.Buffered();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint8_t key = data[0];
    const std::uint64_t maxFrame = data[1] & 1 ? 0 : 64u + data[2] * 64u;
    std::span<const std::uint8_t> stream(data + 3, size - 3);
    const Outcome whole = Run(stream, key, maxFrame, 0);
    const Outcome split = Run(stream, key, maxFrame, data[1] * 2654435761u + data[2]);
    if (whole.bodies != split.bodies || whole.broken != split.broken) std::abort();
    if (!whole.broken && whole.buffered != split.buffered) std::abort();
    return 0;
}
