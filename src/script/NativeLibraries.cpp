/*
 * Runs each module's opener and stores the result in package.loaded, so a later require finds the
 * module there without searching for it. The calls are unprotected, so an error in an opener
 * reaches the caller of Open and the remaining modules stay unopened.
 */
#include "script/NativeLibraries.h"

#include "script/PbModule.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace rf::script {
namespace {

// Runs a module opener the way require would and records its result in package.loaded.
void OpenLoaded(lua_State* L, const char* name, lua_CFunction opener) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    // As with require, an opener that returns nothing is recorded as true, which still marks the
    // module as loaded.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void NativeLibraries::Open(lua_State* L) {
    OpenLoaded(L, "pb", &PbModule::Open);
    OpenLoaded(L, "lpeg", luaopen_lpeg);
    OpenLoaded(L, "bit", luaopen_bit);
    OpenLoaded(L, "socket.core", luaopen_socket_core);
    OpenLoaded(L, "cjson", luaopen_cjson);
    OpenLoaded(L, "cjson.safe", luaopen_cjson_safe);
}

}  // namespace rf::script
