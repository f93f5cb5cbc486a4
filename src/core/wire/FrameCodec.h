#pragma once
// The game server's frame: a 2-byte marker (0x91C0, little-endian), a signed 32-bit little-endian total
// length that counts the 6 header bytes, then the body. On the wire every byte of the stream, header and
// body alike, is XORed with one key byte; the scrambling has no state, so any split of the stream
// unscrambles the same.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rf::core {

class FrameCodec {
  public:
    static constexpr std::uint16_t MARKER = 0x91C0;
    static constexpr std::size_t HEADER_SIZE = 6;
    // The largest body whose total length still fits the signed 32-bit length field.
    static constexpr std::size_t MAX_BODY = 0x7FFFFFFF - HEADER_SIZE;

    // Appends the scrambled frame of body to out. Throws WireError for a body over MAX_BODY.
    static void AppendFrame(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> body,
                            std::uint8_t key);
    static std::vector<std::uint8_t> Build(std::span<const std::uint8_t> body, std::uint8_t key);

    // XORs every byte with key, in place.
    static void Scramble(std::span<std::uint8_t> bytes, std::uint8_t key);
    // XORs src with key into dst (the two may be the same bytes).
    static void Scramble(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t key);
};

}  // namespace rf::core
