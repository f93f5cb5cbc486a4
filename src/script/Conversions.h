#pragma once
// Number handling shared by the argument traits: saturating double-to-integer casts (a script passing
// 1e30 or NaN gets a defined value, never undefined behaviour), decimal strings and LuaJIT int64 cdata.
#include <cstdint>
#include <string_view>

#include "script/Lua.h"

namespace rf::script {

class Conversions {
  public:
    static std::int64_t ToInt64(double d) {
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) return static_cast<std::int64_t>(d);
        if (d != d) return 0;
        return d < 0 ? INT64_MIN : INT64_MAX;
    }
    // Negative values wrap the way C's casts do (-1 becomes the largest value).
    static std::uint64_t ToUint64(double d) {
        if (d >= 0 && d < 18446744073709551616.0) return static_cast<std::uint64_t>(d);
        if (d >= 18446744073709551616.0) return UINT64_MAX;
        return static_cast<std::uint64_t>(ToInt64(d));
    }

    // Whole-string decimal integers with an optional sign, surrounding blanks allowed.
    static bool ParseDecimal(std::string_view text, std::int64_t& out);
    static bool ParseDecimal(std::string_view text, std::uint64_t& out);

    // Reads an int64_t or uint64_t cdata. False for any other value.
    static bool ReadInt64Cdata(lua_State* L, int idx, std::int64_t& value, bool& isUnsigned);

    // Reads the integer at idx: a number, an int64 cdata or a decimal string. False when it is none.
    static bool ReadInteger(lua_State* L, int idx, std::int64_t& value, bool& isUnsigned);

    static int AbsIndex(lua_State* L, int idx) {
        return (idx < 0 && idx > LUA_REGISTRYINDEX) ? lua_gettop(L) + idx + 1 : idx;
    }
};

}  // namespace rf::script
