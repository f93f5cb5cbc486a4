#pragma once
// A byte-array object as scripts see it: `Length`, zero-based `b[i]`, `ToString()` for a Lua string.
// Host results declared as byte arrays reach Lua as one of these; everything else that is bytes
// crosses as a Lua string.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace rf::script {

class ByteArray : public engine::Object {
  public:
    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    explicit ByteArray(std::string_view bytes) : bytes_(bytes.begin(), bytes.end()) {}

    static std::shared_ptr<ByteArray> FromString(std::string_view bytes) {
        return std::make_shared<ByteArray>(bytes);
    }

    const char* KindName() const override { return "ByteArray"; }

    int Length() const { return static_cast<int>(bytes_.size()); }
    // Throws std::out_of_range outside [0, Length).
    int At(std::int64_t index) const;
    void SetAt(std::int64_t index, int value);
    std::string ToString() const { return std::string(bytes_.begin(), bytes_.end()); }

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::vector<std::uint8_t>& Data() { return bytes_; }

  private:
    void CheckIndex(std::int64_t index) const;

    std::vector<std::uint8_t> bytes_;
};

}  // namespace rf::script
