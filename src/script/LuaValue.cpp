/*
 * Turns one stack slot into C++ text or an integer. Text is the involved path: strings are copied
 * directly, while other values go through a protected call of the script's tostring, with the
 * stack left as it was found.
 */
#include "script/LuaValue.h"

#include "script/Conversions.h"
#include "script/ScriptError.h"
#include "script/StateCore.h"

namespace rf::script {

std::string_view LuaValue::String() const {
    size_t len = 0;
    const char* s = lua_tolstring(L_, index_, &len);
    return s ? std::string_view(s, len) : std::string_view();
}

std::optional<std::int64_t> LuaValue::Integer(bool* isUnsigned) const {
    std::int64_t v = 0;
    bool u = false;
    if (!Conversions::ReadInteger(L_, index_, v, u)) return std::nullopt;
    // Written only on success, so the caller's flag keeps its old value when the slot holds no
    // integer.
    if (isUnsigned) *isUnsigned = u;
    return v;
}

std::string LuaValue::Text() const {
    int t = Type();
    if (t == LUA_TNONE) return {};
    if (t == LUA_TSTRING) return std::string(String());
    // The script may have replaced tostring; the log still gives its text. A missing one falls back to
    // the original.
    lua_getglobal(L_, "tostring");
    if (!lua_isfunction(L_, -1)) {
        lua_pop(L_, 1);
        StateCore* core = StateCore::From(L_);
        if (!core) return {};
        lua_rawgeti(L_, LUA_REGISTRYINDEX, core->ToStringRef());
    }
    // The function already sits on top here, so index_ has to be absolute; a negative one would
    // now name another slot.
    lua_pushvalue(L_, index_);
    if (lua_pcall(L_, 1, 1, 0) != 0) {
        // Copied before the pop, since Lua may free the string once it leaves the stack.
        std::string message = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "tostring failed";
        lua_pop(L_, 1);
        throw ScriptError(message);
    }
    size_t len = 0;
    const char* s = lua_tolstring(L_, -1, &len);
    std::string text(s ? s : "", s ? len : 0);
    lua_pop(L_, 1);
    return text;
}

}  // namespace rf::script
