/*
 * Turns Lua numbers, decimal strings and LuaJIT 64-bit boxes into one 64-bit pattern plus an
 * isUnsigned flag. ReadInteger picks the route by Lua type; boxes are first printed through the
 * state's tostring function, then parsed like script strings. When isUnsigned is set, value holds
 * uint64_t bits and must be cast back.
 */
#include "script/Conversions.h"

#include <charconv>
#include <cmath>

#include "script/StateCore.h"

namespace rf::script {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    text = Trim(text);
    // from_chars accepts a minus sign but no plus, so "+42" must lose its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // "12x" parses but stops early, and a number too large for T gives an error and leaves out
    // unchanged; both count as failure.
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool Conversions::ParseDecimal(std::string_view text, std::int64_t& out) {
    return ParseWhole(text, out);
}

bool Conversions::ParseDecimal(std::string_view text, std::uint64_t& out) {
    if (!Trim(text).empty() && Trim(text).front() == '-') return false;
    return ParseWhole(text, out);
}

bool Conversions::ReadInt64Cdata(lua_State* L, int idx, std::int64_t& value, bool& isUnsigned) {
    if (lua_type(L, idx) != LUA_TYPE_CDATA) return false;
    // The pushes below would shift a negative index: -1 would then name the tostring function.
    idx = AbsIndex(L, idx);
    StateCore* core = StateCore::From(L);
    if (!core) return false;
    // LuaJIT prints 64-bit integer boxes as "123LL" / "123ULL"; every other cdata prints differently.
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->ToStringRef());
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    std::string_view text = s ? std::string_view(s, len) : std::string_view();
    bool ok = false;
    // Tested before "LL", which also ends "5ULL" and would leave the unparsable "5U".
    if (text.size() > 3 && text.substr(text.size() - 3) == "ULL") {
        std::uint64_t u = 0;
        ok = ParseDecimal(text.substr(0, text.size() - 3), u);
        value = static_cast<std::int64_t>(u);
        isUnsigned = true;
    } else if (text.size() > 2 && text.substr(text.size() - 2) == "LL") {
        ok = ParseDecimal(text.substr(0, text.size() - 2), value);
        isUnsigned = false;
    }
    lua_pop(L, 1);
    return ok;
}

bool Conversions::ReadInteger(lua_State* L, int idx, std::int64_t& value, bool& isUnsigned) {
    isUnsigned = false;
    switch (lua_type(L, idx)) {
        case LUA_TNUMBER: {
            double d = lua_tonumber(L, idx);
            // From 2^63 up a double no longer fits int64_t, so 1e19 is stored as uint64_t bits and
            // flagged. NaN fails this comparison and becomes 0 in ToInt64.
            if (d >= 9223372036854775808.0) {
                value = static_cast<std::int64_t>(ToUint64(d));
                isUnsigned = true;
            } else {
                value = ToInt64(d);
            }
            return true;
        }
        case LUA_TYPE_CDATA:
            return ReadInt64Cdata(L, idx, value, isUnsigned);
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            std::string_view text(s, len);
            if (ParseDecimal(text, value)) return true;
            // Signed parsing went first, so only 9223372036854775808 and above can succeed here.
            std::uint64_t u = 0;
            if (ParseDecimal(text, u)) {
                value = static_cast<std::int64_t>(u);
                isUnsigned = true;
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

}  // namespace rf::script
