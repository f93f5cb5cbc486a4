#pragma once
// Small helpers the update uses on downloaded bytes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rf {

class ExtensionUtil {
  public:
    // MD5 of the bytes as 32 upper-case hexadecimal digits, the form the update lists carry.
    static std::string MD5(std::span<const std::uint8_t> value);
    static std::string MD5(std::string_view value);
};

}  // namespace rf
