#pragma once
// Cuts the game server's scrambled byte stream into frame bodies, as the bytes arrive. Feed() takes one
// socket read, unscrambling it onto the unconsumed tail of the earlier reads; Next() then hands out each
// complete frame's body in order. A frame is taken only when more than the 6 header bytes are buffered,
// so an empty-bodied frame that ends exactly at the end of the data waits for one more byte; that is
// how the server and the scripts have always seen the stream, so it stays.
//
// The buffer only grows as bytes arrive, and a header claiming more than the frame limit is refused
// before anything is kept for it, so a peer cannot make the client hold an unbounded frame.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace rf::core {

class FrameReassembler {
  public:
    static constexpr std::uint64_t DEFAULT_MAX_FRAME = 16ull * 1024 * 1024;

    explicit FrameReassembler(std::uint8_t key = 0, std::uint64_t maxFrame = DEFAULT_MAX_FRAME);
    FrameReassembler(const FrameReassembler&) = delete;
    FrameReassembler& operator=(const FrameReassembler&) = delete;

    void SetKey(std::uint8_t key) { key_ = key; }
    std::uint8_t Key() const { return key_; }
    // Frames whose total length (header included) is above this end the stream; 0 means no limit.
    void SetMaxFrame(std::uint64_t maxFrame) { maxFrame_ = maxFrame; }
    std::uint64_t MaxFrame() const { return maxFrame_; }

    // Appends one read, unscrambled. Bodies handed out by Next() before this call are invalid after it.
    void Feed(std::span<const std::uint8_t> scrambled);
    // The next complete frame's body, valid until the next Feed() or Clear(). False when none is
    // complete yet. Throws WireError for a total length below the header size or above the limit; the
    // stream cannot be resynchronised after that, so the caller closes the connection.
    bool Next(std::span<const std::uint8_t>& body);

    // Drops everything buffered, a partial frame included.
    void Clear() { size_ = pos_ = 0; }
    // Bytes received and not yet handed out as frames.
    std::size_t Buffered() const { return size_ - pos_; }

  private:
    void Reserve(std::size_t need);

    std::uint8_t key_;
    std::uint64_t maxFrame_;
    std::unique_ptr<std::uint8_t[]> buf_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;  // bytes held
    std::size_t pos_ = 0;   // start of the first frame not yet handed out
};

}  // namespace rf::core
