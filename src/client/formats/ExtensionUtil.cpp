/*
 * Both overloads make the same core::Md5Hex call, so a span and a string view of equal bytes give
 * equal digests.
 */
#include "client/formats/ExtensionUtil.h"

#include "core/formats/Md5Text.h"

namespace rf {

std::string ExtensionUtil::MD5(std::span<const std::uint8_t> value) {
    return core::Md5Hex(value, true);
}

std::string ExtensionUtil::MD5(std::string_view value) {
    return core::Md5Hex(value, true);
}

}  // namespace rf
