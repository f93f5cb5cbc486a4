#include "core/wire/DataEncoding.h"

#include "core/text/Encoding.h"

namespace rf::core {
namespace {

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The code page itself is immutable; only the first use builds it.
const Encoding& Big5() {
    static const std::shared_ptr<const Encoding> big5 = Encoding::FromCodePage(950);
    return *big5;
}

}  // namespace

// ASCII is the same in both, and most message text is ASCII, so it skips the converter.
std::string DataEncoding::EncodeText(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return Big5().Encode(utf8);
}

std::string DataEncoding::DecodeText(std::string_view big5) {
    if (IsAscii(big5)) return std::string(big5);
    return Big5().Decode(big5);
}

}  // namespace rf::core
