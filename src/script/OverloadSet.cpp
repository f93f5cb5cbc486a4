#include "script/OverloadSet.h"

#include <string>

namespace rf::script {

void OverloadSet::PushFunction(lua_State* L) {
    lua_pushlightuserdata(L, this);
    lua_pushlstring(L, callName_.data(), callName_.size());
    lua_pushcclosure(L, candidates_.size() == 1 ? candidates_[0].call : &OverloadSet::Dispatch, 2);
}

const char* OverloadSet::RunningCallName(lua_State* L) {
    // Accessors run inside the index metamethods, which carry a single upvalue: slot 2 reads as nil.
    return lua_type(L, lua_upvalueindex(2)) == LUA_TSTRING ? lua_tostring(L, lua_upvalueindex(2)) : nullptr;
}

int OverloadSet::Dispatch(lua_State* L) {
    auto* set = static_cast<OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    int first = set->method_ ? 2 : 1;
    int nargs = lua_gettop(L) - (first - 1);
    if (nargs < 0) nargs = 0;
    const Candidate* best = nullptr;
    int bestScore = -1;
    for (const Candidate& c : set->candidates_) {
        int s = c.score(L, first, nargs);
        if (s > bestScore) {
            bestScore = s;
            best = &c;
        }
    }
    if (best) return best->call(L);
    // Name the argument types so the script author sees which call shape was missing.
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "no overload of '");
    luaL_addlstring(&b, set->callName_.data(), set->callName_.size());
    luaL_addstring(&b, "' takes (");
    for (int i = 0; i < nargs; ++i) {
        if (i) luaL_addstring(&b, ", ");
        luaL_addstring(&b, luaL_typename(L, first + i));
    }
    luaL_addstring(&b, ")");
    luaL_pushresult(&b);
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

}  // namespace rf::script
