#include "script/Binder.h"

namespace rf::script {

int ThunkErrors::RaiseArgument(lua_State* L, int index, const char* expected) {
    lua_pushfstring(L, "%s expected, got %s", expected, luaL_typename(L, index));
    return luaL_argerror(L, index, lua_tostring(L, -1));
}

int ThunkErrors::RaiseMessage(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace rf::script
