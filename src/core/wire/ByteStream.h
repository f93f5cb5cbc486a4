#pragma once
// An in-memory byte stream with a position, as message bodies are built and read in: writes go at the
// position and extend the stream at its end; reads take exact counts or nothing. A fixed stream wraps
// bytes it was given and refuses to grow.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rf::core {

class ByteStream {
  public:
    // An empty stream that grows as it is written.
    ByteStream() = default;
    // A stream over a copy of bytes, position 0, that cannot grow.
    static ByteStream Fixed(std::span<const std::uint8_t> bytes);

    std::size_t Position() const { return pos_; }
    std::size_t Length() const { return data_.size(); }
    std::size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    bool Growable() const { return growable_; }

    // Moves the position; past the end is allowed, a later write fills the gap with zeros.
    void Seek(std::size_t position) { pos_ = position; }
    // Cuts or zero-extends the stream; the position follows a cut.
    void SetLength(std::size_t length);

    // Writes at the position, extending the stream. Throws WireError on a fixed stream when the write
    // would go past its end.
    void Write(const std::uint8_t* src, std::size_t n);
    // Reads exactly n bytes at the position into dst; false (and nothing moves) when fewer remain.
    bool Read(std::uint8_t* dst, std::size_t n);
    // The n bytes at the position without moving it, or null when fewer remain.
    const std::uint8_t* Peek(std::size_t n) const {
        return pos_ <= data_.size() && data_.size() - pos_ >= n ? data_.data() + pos_ : nullptr;
    }
    void Skip(std::size_t n) { pos_ += n; }

    std::span<const std::uint8_t> Bytes() const { return data_; }

  private:
    static constexpr std::size_t MIN_ROOM = 64;  // first room of a growing stream
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool growable_ = true;
};

}  // namespace rf::core
