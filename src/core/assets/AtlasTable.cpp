/*
 * Converts an atlas table between its bytes and two parallel lists. Parse and Serialize refuse the
 * same empty names, so what one writes the other can read back.
 */
#include "core/assets/AtlasTable.h"

#include "core/formats/FormatError.h"

namespace rf::core {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw FormatError("atlas table: " + what);
}

}  // namespace

AtlasTable AtlasTable::Parse(std::span<const std::uint8_t> bytes) {
    std::size_t pos = 0;
    auto take = [&](std::size_t n) {
        // pos never passes the end, so this subtraction can't wrap, whereas pos + n could.
        if (n > bytes.size() - pos) Fail("ends inside an entry");
        const std::uint8_t* p = bytes.data() + pos;
        pos += n;
        return p;
    };
    auto name = [&] {
        const auto* p = take(2);
        // Low byte first: the bytes 05 01 mean 261.
        std::size_t n = p[0] | (p[1] << 8);
        if (n == 0) Fail("empty name");
        return std::string(reinterpret_cast<const char*>(take(n)), n);
    };
    const auto* c = take(4);
    std::uint32_t count = c[0] | (c[1] << 8) | (c[2] << 16) | (static_cast<std::uint32_t>(c[3]) << 24);
    // An entry takes at least 6 bytes, two u16 lengths and one character for each name. With 30
    // bytes left a count of 6 is refused before memory is reserved for it.
    if (count > (bytes.size() - pos) / 6)
        Fail("count " + std::to_string(count) + " exceeds what its bytes hold");
    AtlasTable t;
    t.atlasNames.reserve(count);
    t.spritePaths.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The reads must stay in this order, atlas name before sprite path.
        t.atlasNames.push_back(name());
        t.spritePaths.push_back(name());
    }
    if (pos != bytes.size()) Fail(std::to_string(bytes.size() - pos) + " stray bytes at the end");
    return t;
}

std::vector<std::uint8_t> AtlasTable::Serialize() const {
    if (atlasNames.size() != spritePaths.size())
        Fail(std::to_string(atlasNames.size()) + " atlas names for " + std::to_string(spritePaths.size()) +
             " sprites");
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::size_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto count = static_cast<std::uint32_t>(atlasNames.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    for (std::size_t i = 0; i < atlasNames.size(); ++i) {
        for (const std::string* s : {&atlasNames[i], &spritePaths[i]}) {
            // A longer name would lose its high bits in put16.
            if (s->empty() || s->size() > 0xFFFF)
                Fail("entry " + std::to_string(i) + " has an empty or overlong name");
            put16(s->size());
            out.insert(out.end(), s->begin(), s->end());
        }
    }
    return out;
}

}  // namespace rf::core
