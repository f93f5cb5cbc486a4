#include "script/Binder.h"

#include <cstring>

#include "script/OverloadSet.h"

namespace rf::script {

int ThunkErrors::RaiseArgument(lua_State* L, int index, const char* expected) {
    const char* got = luaL_typename(L, index);
    const char* name = OverloadSet::RunningCallName(L);
    if (!name) {
        lua_pushfstring(L, "%s expected, got %s", expected, got);
        return luaL_argerror(L, index, lua_tostring(L, -1));
    }
    // Lua's own errors do not count self for a method called with a colon; neither do ours.
    if (std::strchr(name, ':')) {
        if (--index == 0)
            return luaL_error(L, "calling '%s' on bad self (%s expected, got %s)", name, expected, got);
    }
    return luaL_error(L, "bad argument #%d to '%s' (%s expected, got %s)", index, name, expected, got);
}

int ThunkErrors::RaiseMessage(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace rf::script
