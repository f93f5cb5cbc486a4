/*
 * Takes Lua functions off the stack into shared registry references, pushes them back and compares
 * them.
 */
#include "script/FunctionRef.h"

namespace rf::script {

FunctionRef FunctionRef::FromStack(lua_State* L, int idx) {
    FunctionRef ref;
    int t = lua_type(L, idx);
    if (t == LUA_TNIL || t == LUA_TNONE) return ref;
    if (t != LUA_TFUNCTION) throw ArgError(idx, "function");
    StateCore* core = StateCore::From(L);
    if (!core) throw ScriptError("function of a foreign Lua state");
    lua_pushvalue(L, idx);
    // The holder gets shared ownership of the core, and copies of ref share this one holder.
    ref.holder_ = std::make_shared<RegistryRef>(core->shared_from_this(), L);
    return ref;
}

void FunctionRef::Push(lua_State* L) const {
    if (IsValid()) {
        holder_->Push(L);
    } else {
        lua_pushnil(L);
    }
}

bool FunctionRef::operator==(const FunctionRef& other) const {
    if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
    if (&holder_->Core() != &other.holder_->Core()) return false;
    lua_State* L = holder_->Core().Main();
    holder_->Push(L);
    other.holder_->Push(L);
    // Compares the functions themselves, so two references made separately from one function are
    // equal.
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

}  // namespace rf::script
