#include "core/wire/ByteStream.h"

#include <algorithm>
#include <cstring>

#include "core/wire/WireError.h"

namespace rf::core {

ByteStream ByteStream::Fixed(std::span<const std::uint8_t> bytes) {
    ByteStream s;
    s.data_.assign(bytes.begin(), bytes.end());
    s.growable_ = false;
    return s;
}

void ByteStream::SetLength(std::size_t length) {
    if (!growable_ && length > data_.size()) throw WireError("Memory stream is not expandable.");
    data_.resize(length);
    if (pos_ > length) pos_ = length;
}

void ByteStream::Write(const std::uint8_t* src, std::size_t n) {
    if (n == 0) return;
    const std::size_t end = pos_ + n;
    if (end > data_.size()) {
        if (!growable_) throw WireError("Memory stream is not expandable.");
        // A message is written a few bytes at a time: start with room for a small one and double
        // from there, rather than reallocating for each of the first fields.
        if (end > data_.capacity()) data_.reserve(std::max({end, 2 * data_.capacity(), MIN_ROOM}));
        data_.resize(end);
    }
    std::memcpy(data_.data() + pos_, src, n);
    pos_ = end;
}

bool ByteStream::Read(std::uint8_t* dst, std::size_t n) {
    const std::uint8_t* p = Peek(n);
    if (!p) return false;
    if (n) std::memcpy(dst, p, n);
    pos_ += n;
    return true;
}

}  // namespace rf::core
