/*
 * Converts text between UTF-8 and other code pages, and offers UTF-16 lengths, Base64 and
 * white-space trimming on top. UTF-8 and UTF-16LE are handled here through NextCodePoint and
 * AppendUtf8; the other code pages go through iconv in Convert. Encoding objects come from
 * FromCodePage, which shares one per code page. Malformed text is replaced, while an unknown code
 * page, a missing converter or bad Base64 throws EncodingError.
 */
#include "core/text/Encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace rf::core {
namespace {

// Null means the code page is not supported, which FromCodePage turns into an error. The names
// also steer Convert, which compares them with "UTF-8" and the prefix "UTF-16".
const char* IconvName(int codePage) {
    switch (codePage) {
        case 65001:
            return "UTF-8";
        case 1200:
            return "UTF-16LE";
        case 1201:
            return "UTF-16BE";
        case 12000:
            return "UTF-32LE";
        case 950:
            return "CP950";
        case 936:
            return "CP936";
        case 932:
            return "CP932";
        case 949:
            return "CP949";
        case 1252:
            return "CP1252";
        case 28591:
            return "ISO-8859-1";
        case 20127:
            return "ASCII";
        default:
            return nullptr;
    }
}

// Decodes one UTF-8 sequence at s[i]; returns the code point (U+FFFD for a malformed one) and advances i.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    // Needs i < s.size(). Each path moves i forward by at least one, which is what ends the
    // callers' loops.
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Length 0 marks a byte that cannot start a sequence: a stray continuation byte or 0xF8 and
    // above.
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's value bits: for E2 82 AC the length is 3, the mask 0x0F, and
    // the loop builds 0x2, 0x82, 0x20AC.
    char32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence gets its own
            // turn: C3 41 gives U+FFFD and then "A".
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 80 decodes to 0, below
    // 0x80, and is refused as overlong; here the whole sequence is consumed for a single U+FFFD.
    static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    i += len;
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// Does not check cp: callers must have replaced surrogates and values above 0x10FFFF already.
// U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Convert(const char* to, const char* from, std::string_view in, std::string_view replacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw EncodingError(std::string("no converter for ") + from);
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // Any result but -1 means the input was used up.
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            size_t used = static_cast<size_t>(dst - out.data());
            // The resize may move the buffer, so dst is rebuilt from the bytes written so far.
            // iconv has already moved src past what it converted, so the loop just carries on.
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // An unconvertible or malformed input sequence: write the replacement, skip one input byte
        // (or one whole UTF-8 character when converting from UTF-8).
        if (dstLeft < replacement.size() + 8) {
            size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2 + replacement.size());
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        std::memcpy(dst, replacement.data(), replacement.size());
        dst += replacement.size();
        dstLeft -= replacement.size();
        size_t skip = 1;
        // Skipping by character makes an unconvertible three-byte character one replacement
        // instead of three.
        if (std::strcmp(from, "UTF-8") == 0) {
            std::size_t i = 0;
            NextCodePoint(std::string_view(src, srcLeft), i);
            skip = i;
        }
        // Two bytes keep src on a code unit boundary; a lone last byte is skipped by itself.
        if (std::strncmp(from, "UTF-16", 6) == 0) skip = std::min<size_t>(2, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    iconv_close(cd);
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

// The code points Unicode classes as white space. Zero-width ones such as U+200B and U+FEFF are
// not among them, so trimming leaves a byte order mark in place.
bool IsSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::shared_ptr<const Encoding> Encoding::FromCodePage(int codePage) {
    static std::mutex mutex;
    static std::unordered_map<int, std::shared_ptr<const Encoding>> cache;
    // Held across lookup and insertion, so threads asking for the same code page at once get the
    // same object.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(codePage); it != cache.end()) return it->second;
    const char* name = IconvName(codePage);
    if (!name) throw EncodingError("unknown code page " + std::to_string(codePage));
    auto enc = std::make_shared<const Encoding>(codePage, name);
    cache.emplace(codePage, enc);
    return enc;
}

std::shared_ptr<const Encoding> Encoding::UTF8() {
    return FromCodePage(65001);
}

std::string Encoding::Encode(std::string_view utf8) const {
    if (codePage_ == 65001) {
        // Re-encode so malformed input never passes through as is.
        std::string out;
        // Only a starting guess: one malformed byte grows to the three bytes of U+FFFD.
        out.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size();) AppendUtf8(out, NextCodePoint(utf8, i));
        return out;
    }
    if (codePage_ == 1200) return Utf8ToUtf16le(utf8);
    return Convert(name_.c_str(), "UTF-8", utf8, "?");
}

std::string Encoding::Decode(std::string_view bytes) const {
    // Going from UTF-8 to UTF-8 is the same repair pass in either direction.
    if (codePage_ == 65001) return Encode(bytes);
    if (codePage_ == 1200) return Utf16leToUtf8(bytes);
    // The replacement is U+FFFD spelled in UTF-8.
    return Convert("UTF-8", name_.c_str(), bytes, "\xEF\xBF\xBD");
}

std::string Utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char16_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
            // 0xF600, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16leToUtf8(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    std::size_t n = b.size() / 2;
    auto unit = [&](std::size_t k) {
        return static_cast<char16_t>(static_cast<unsigned char>(b[2 * k]) |
                                     (static_cast<unsigned char>(b[2 * k + 1]) << 8));
    };
    for (std::size_t k = 0; k < n; ++k) {
        char32_t u = unit(k);
        // A high surrogate joins only with a low one right after it. Otherwise it falls through to
        // become U+FFFD, and the unit after it is read again on its own.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
            char32_t lo = unit(k + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
        AppendUtf8(out, u);
    }
    // An odd last byte is half a code unit and shows up as one U+FFFD.
    if (b.size() % 2) AppendUtf8(out, 0xFFFD);
    return out;
}

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    // Decodes as Utf8ToUtf16le does, so the result is half that function's output size; "a"
    // followed by U+1F600 counts 3.
    for (std::size_t i = 0; i < utf8.size();) n += NextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
    return n;
}

std::string Base64Encode(std::string_view in) {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two
    // bytes. "Man" packs to 0x4D616E and gives "TWFu".
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out.push_back(table[v >> 18]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(table[(v >> 6) & 63]);
        out.push_back(table[v & 63]);
    }
    if (i < in.size()) {
        // One or two bytes remain, and the missing ones count as zero bits: "M" gives "TQ==" and
        // "Ma" gives "TWE=".
        unsigned v = byte(i) << 16;
        if (i + 1 < in.size()) v |= byte(i + 1) << 8;
        out.push_back(table[v >> 18]);
        out.push_back(table[(v >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? table[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!(c == ' ' || c == '\t' || c == '\r' || c == '\n')) clean.push_back(c);
    if (clean.size() % 4 != 0) throw EncodingError("The input is not a valid Base-64 string");
    std::size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') ++pad;
    if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = clean[i + k];
            // An equals sign stands for zero bits only in the counted places at the end of the
            // last group; elsewhere value() returns -1 and the text is refused. "AB=C" counts one
            // pad, so only its fourth place could hold one and the third fails.
            bool padSlot = c == '=' && i + 4 == clean.size() && k >= 4 - static_cast<int>(pad);
            v[k] = padSlot ? 0 : value(c);
            if (v[k] < 0) throw EncodingError("The input is not a valid Base-64 string");
        }
        unsigned w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out.push_back(static_cast<char>(w >> 16));
        out.push_back(static_cast<char>((w >> 8) & 0xFF));
        out.push_back(static_cast<char>(w & 0xFF));
    }
    // Padding was decoded as zero bytes: "TQ==" yields 4D 00 00, and dropping two leaves 4D.
    out.resize(out.size() - pad);
    return out;
}

std::string_view TrimWhiteSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        // Decoding moves the copy i, so begin stays in front of the first character that is not
        // white space.
        std::size_t i = begin;
        if (!IsSpace(NextCodePoint(text, i))) break;
        begin = i;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t i = start;
        // The test on i catches a malformed tail. For "a", a space and 0x80, stepping back lands
        // on the space, which ends before end, so trimming stops and the stray byte stays.
        if (!IsSpace(NextCodePoint(text, i)) || i != end) break;
        end = start;
    }
    // The result points into text and lives only as long as its bytes do; text of nothing but
    // white space gives an empty view.
    return text.substr(begin, end - begin);
}

}  // namespace rf::core
