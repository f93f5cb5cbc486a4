/*
 * Bounds-checked element access for byte arrays: a bad index or value throws std::out_of_range,
 * which Guard turns into a Lua error when a bound thunk makes the call.
 */
#include "script/ByteArray.h"

#include <stdexcept>

namespace rf::script {

void ByteArray::CheckIndex(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(bytes_.size())) {
        throw std::out_of_range("index " + std::to_string(index) + " out of range (length " +
                                std::to_string(bytes_.size()) + ")");
    }
}

int ByteArray::At(std::int64_t index) const {
    CheckIndex(index);
    return bytes_[static_cast<std::size_t>(index)];
}

void ByteArray::SetAt(std::int64_t index, int value) {
    CheckIndex(index);
    // Checked before the narrowing cast, which would store 256 as 0 and -1 as 255.
    if (value < 0 || value > 255)
        throw std::out_of_range("byte value " + std::to_string(value) + " out of range");
    bytes_[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
}

}  // namespace rf::script
