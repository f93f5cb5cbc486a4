/*
 * Keeps one userdata per live host object, so a script that gets the same object twice can compare
 * the two with ==. Push looks in the state's object cache first and builds a new box only when the
 * cached one is absent or stale; Test recognises such a box by a marker in its metatable.
 */
#include "script/ObjectBox.h"

#include <new>

#include "script/ClassInfo.h"
#include "script/ScriptError.h"
#include "script/StateCore.h"

namespace rf::script {

ObjectBox* ObjectBox::Test(lua_State* L, int idx) {
    void* p = lua_touserdata(L, idx);
    // Light userdata also yields a pointer, so the type check keeps it from being taken for a box.
    if (!p || lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
    if (!lua_getmetatable(L, idx)) return nullptr;
    // Read raw, so no script metamethod runs. A destroyed object's box still passes; callers check
    // IsAlive themselves.
    lua_pushlightuserdata(L, const_cast<void*>(ClassInfo::MetaKey()));
    lua_rawget(L, -2);
    bool ours = lua_islightuserdata(L, -1);
    lua_pop(L, 2);
    return ours ? static_cast<ObjectBox*>(p) : nullptr;
}

void ObjectBox::Push(lua_State* L, engine::Object* obj, std::shared_ptr<engine::Object> owner,
                     const std::type_info& staticType) {
    if (!obj || !obj->IsAlive()) {
        lua_pushnil(L);
        return;
    }
    StateCore* core = StateCore::From(L);
    if (!core) throw ScriptError("host object pushed into a foreign Lua state");
    lua_rawgeti(L, LUA_REGISTRYINDEX, core->ObjectCacheRef());
    int cache = lua_gettop(L);
    lua_pushlightuserdata(L, obj);
    lua_rawget(L, cache);
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
        // The address alone could belong to a newer object in reused memory; the token tells them apart.
        if (box->object == obj && box->life == obj->Life()) {
            // An object first pushed without an owner gains one here; an existing owner is kept.
            if (owner && !box->owner) box->owner = std::move(owner);
            lua_remove(L, cache);
            return;
        }
    }
    lua_pop(L, 1);

    ClassInfo* cls = core->FindClass(typeid(*obj));
    if (!cls) cls = core->FindClass(staticType);
    if (!cls) cls = &core->FallbackClass();

    void* mem = lua_newuserdata(L, sizeof(ObjectBox));
    auto* box = new (mem) ObjectBox();
    box->object = obj;
    box->life = obj->Life();
    box->owner = std::move(owner);
    box->cls = cls;
    lua_rawgeti(L, LUA_REGISTRYINDEX, cls->MetatableRef());
    lua_setmetatable(L, -2);

    lua_pushlightuserdata(L, obj);
    lua_pushvalue(L, -2);
    // Overwrites a stale entry left by an earlier object at the same address.
    lua_rawset(L, cache);
    lua_remove(L, cache);
}

}  // namespace rf::script
