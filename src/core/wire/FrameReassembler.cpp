/*
 * Keeps the unscrambled stream in one buffer, where pos_ to size_ is the part not yet handed out.
 * Feed moves that part to the front and appends to it; Next cuts frames off it by advancing pos_,
 * so one Feed can yield several bodies. Unscrambling happens in Feed, so a changed key applies
 * only to bytes fed afterwards.
 */
#include "core/wire/FrameReassembler.h"

#include <cstring>
#include <string>

#include "core/wire/FrameCodec.h"
#include "core/wire/WireError.h"

namespace rf::core {

FrameReassembler::FrameReassembler(std::uint8_t key, std::uint64_t maxFrame)
    : key_(key), maxFrame_(maxFrame) {}

// Capacity doubles from 16384, so a need of 40000 allocates 65536. Only the size_ bytes in use are
// carried over.
void FrameReassembler::Reserve(std::size_t need) {
    if (need <= capacity_) return;
    std::size_t cap = capacity_ ? capacity_ : 16384;
    while (cap < need) cap *= 2;
    auto grown = std::make_unique<std::uint8_t[]>(cap);
    if (size_) std::memcpy(grown.get(), buf_.get(), size_);
    buf_ = std::move(grown);
    capacity_ = cap;
}

void FrameReassembler::Feed(std::span<const std::uint8_t> scrambled) {
    // Only the unconsumed tail moves, once per read.
    if (pos_) {
        const std::size_t tail = size_ - pos_;
        if (tail) std::memmove(buf_.get(), buf_.get() + pos_, tail);
        size_ = tail;
        pos_ = 0;
    }
    if (scrambled.empty()) return;
    Reserve(size_ + scrambled.size());
    FrameCodec::Scramble(buf_.get() + size_, scrambled.data(), scrambled.size(), key_);
    size_ += scrambled.size();
}

bool FrameReassembler::Next(std::span<const std::uint8_t>& body) {
    const std::size_t avail = size_ - pos_;
    if (avail <= FrameCodec::HEADER_SIZE) return false;
    const std::uint8_t* p = buf_.get() + pos_;
    // The marker is not checked: the length alone frames the stream.
    const std::int32_t total = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[3]) << 8) |
        (static_cast<std::uint32_t>(p[4]) << 16) | (static_cast<std::uint32_t>(p[5]) << 24));
    // Must come before the subtraction below, which would wrap around for a total under 6. A
    // length with its top bit set is negative here and is refused as well.
    if (total < static_cast<std::int32_t>(FrameCodec::HEADER_SIZE)) {
        throw WireError("Broken frame length " + std::to_string(total) + ": below the header size");
    }
    if (maxFrame_ && static_cast<std::uint64_t>(total) > maxFrame_) {
        throw WireError("Frame length " + std::to_string(total) + " is over the limit of " +
                        std::to_string(maxFrame_) + " bytes");
    }
    const std::size_t bodySize = static_cast<std::size_t>(total) - FrameCodec::HEADER_SIZE;
    // With a total of 9 and 8 bytes buffered, 2 of the 3 body bytes are there: pos_ stays put and
    // the header is parsed again on the next call.
    if (avail - FrameCodec::HEADER_SIZE < bodySize) return false;
    body = std::span<const std::uint8_t>(p + FrameCodec::HEADER_SIZE, bodySize);
    pos_ += static_cast<std::size_t>(total);
    return true;
}

}  // namespace rf::core
