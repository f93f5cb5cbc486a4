/*
 * Keeps a run of Lua values alive by copying them into one table held through a registry
 * reference, 0-based positions being stored at 1-based slots. PushAt is the shared read path: it
 * checks that the list is filled, the state open and the position in range, then leaves one value
 * on the main thread's stack for its caller to pop.
 */
#include "script/ValueList.h"

namespace rf::script {

ValueList ValueList::FromStack(lua_State* L, int first, int count) {
    ValueList list;
    StateCore* core = StateCore::From(L);
    if (!core || count <= 0) return list;
    first = Conversions::AbsIndex(L, first);
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushvalue(L, first + i);
        lua_rawseti(L, -2, i + 1);
    }
    list.holder_ = std::make_shared<RegistryRef>(core->shared_from_this(), L);
    list.size_ = static_cast<std::size_t>(count);
    return list;
}

bool ValueList::PushAt(std::size_t i) const {
    if (!holder_ || !holder_->IsOpen() || i >= size_) return false;
    lua_State* L = holder_->Core().Main();
    holder_->Push(L);
    lua_rawgeti(L, -1, static_cast<int>(i + 1));
    // Takes the table out from under the value, so the stack grows by exactly one slot.
    lua_remove(L, -2);
    return true;
}

int ValueList::Type(std::size_t i) const {
    if (!PushAt(i)) return LUA_TNONE;
    lua_State* L = holder_->Core().Main();
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

int ValueList::Push(lua_State* L) const {
    if (!holder_ || !holder_->IsOpen()) return 0;
    lua_checkstack(L, static_cast<int>(size_) + 1);
    holder_->Push(L);
    int table = lua_gettop(L);
    for (std::size_t i = 0; i < size_; ++i) lua_rawgeti(L, table, static_cast<int>(i + 1));
    lua_remove(L, table);
    return static_cast<int>(size_);
}

}  // namespace rf::script
