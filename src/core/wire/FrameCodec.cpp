/*
 * Builds a frame by writing header and body in plain form at the end of the output, then XORing
 * that stretch in place. XOR undoes itself, so the same Scramble calls also unscramble.
 */
#include "core/wire/FrameCodec.h"

#include <cstring>
#include <string>

#include "core/wire/WireError.h"

namespace rf::core {

void FrameCodec::AppendFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> body,
                             std::uint8_t key) {
    if (body.size() > MAX_BODY) {
        throw WireError("Frame body of " + std::to_string(body.size()) + " bytes does not fit a frame");
    }
    // Only bytes from here on are written and scrambled; what out held before stays as it was. A
    // 3-byte body gives a total of 9.
    const std::size_t start = out.size();
    const auto total = static_cast<std::uint32_t>(body.size() + HEADER_SIZE);
    out.resize(start + total);
    // Taken after the resize, which may move the storage.
    std::uint8_t* p = out.data() + start;
    p[0] = static_cast<std::uint8_t>(MARKER & 0xFF);
    p[1] = static_cast<std::uint8_t>(MARKER >> 8);
    for (int i = 0; i < 4; ++i) p[2 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    if (!body.empty()) std::memcpy(p + HEADER_SIZE, body.data(), body.size());
    Scramble(p, p, total, key);
}

std::vector<std::uint8_t> FrameCodec::Build(std::span<const std::uint8_t> body, std::uint8_t key) {
    std::vector<std::uint8_t> out;
    out.reserve(body.size() + HEADER_SIZE);
    AppendFrame(out, body, key);
    return out;
}

void FrameCodec::Scramble(std::span<std::uint8_t> bytes, std::uint8_t key) {
    Scramble(bytes.data(), bytes.data(), bytes.size(), key);
}

void FrameCodec::Scramble(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t key) {
    // XOR with 0 changes nothing, so at most a copy is needed.
    if (key == 0) {
        if (dst != src && n) std::memmove(dst, src, n);
        return;
    }
    // Eight bytes at a time; the key repeated in every byte of the word.
    const std::uint64_t wide = 0x0101010101010101ull * key;
    // With n = 19, two words cover bytes 0 to 15 and the last loop does the other 3. Going through
    // memcpy lets src and dst be unaligned.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, src + i, 8);
        w ^= wide;
        std::memcpy(dst + i, &w, 8);
    }
    for (; i < n; ++i) dst[i] = src[i] ^ key;
}

}  // namespace rf::core
