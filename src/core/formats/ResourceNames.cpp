/*
 * Decides whether a name may be used as a path below a folder, picks the extension of an archive
 * member and makes a name printable for messages. The member check builds on the path check, and
 * all of it works on the text alone.
 */
#include "core/formats/ResourceNames.h"

namespace rf::core {

bool ResourceNames::IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // Components are compared whole, so "a..b" passes while "a/../b" is refused at its second
    // component. After the last component start becomes name.size() + 1, which ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool ResourceNames::IsSafeMemberName(std::string_view name) {
    return IsSafeName(name) && name.find('/') == std::string_view::npos;
}

std::string_view ResourceNames::ExtensionFor(std::string_view memberName) {
    return memberName == RESOURCES_LIST_FILENAME ? DAT_FORMAT : RESOURCES_EXTENSION;
}

std::string ResourceNames::Printable(std::string_view name) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (unsigned char c : name) {
        // The loop variable is unsigned so that c >> 4 stays inside HEX; a newline comes out as
        // \x0A.
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

}  // namespace rf::core
