/*
 * Builds the Lua tables behind a bound class and answers field access on its instances and its
 * class table. Registration fills tables held by registry references, and the metamethods search
 * them on access, from the class itself up through its bases. Accessors are plain C functions
 * called on the metamethod's own stack, so object, key and value stay in slots 1 to 3, where the
 * thunks read them. The closures carry a raw ClassInfo pointer, so a ClassInfo must keep its
 * address while its Lua state can still call them.
 */
#include "script/ClassInfo.h"

#include "script/ObjectBox.h"
#include "script/StateCore.h"

namespace rf::script {
namespace {

int NewRef(lua_State* L) {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Expects the message on top of the stack. luaL_where pushes the script position above it, so the
// two are swapped before joining to put the position in front.
[[noreturn]] void Raise(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

}  // namespace

// Only the address matters: as a light userdata key it cannot collide with string keys such as
// "__index".
const void* ClassInfo::MetaKey() {
    static const char key = 0;
    return &key;
}

ClassInfo::ClassInfo(lua_State* L, StateCore* core, std::string name, bool publish)
    : name_(std::move(name)), core_(core) {
    methodsRef_ = NewRef(L);
    gettersRef_ = NewRef(L);
    settersRef_ = NewRef(L);
    staticGettersRef_ = NewRef(L);
    staticSettersRef_ = NewRef(L);

    // Instance metatable.
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<void*>(MetaKey()));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, -3);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ClassInfo::InstanceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ClassInfo::InstanceNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pushcfunction(L, &ClassInfo::Collect);
    lua_setfield(L, -2, "__gc");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ClassInfo::ToString, 1);
    lua_setfield(L, -2, "__tostring");
    lua_pushlstring(L, name_.data(), name_.size());
    lua_setfield(L, -2, "__name");
    metatableRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    // Class table: static functions and enumerations as raw fields, static properties via its metatable.
    lua_newtable(L);
    // This second table becomes the class table's metatable. Its handlers run only for keys
    // missing from the class table, so the class's own static functions are found without entering
    // StaticIndex.
    lua_newtable(L);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ClassInfo::StaticIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &ClassInfo::StaticNewIndex, 1);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    // luaL_ref pops what it stores, so a copy is kept for the global assignment or the pop below.
    lua_pushvalue(L, -1);
    tableRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    if (publish) {
        lua_setfield(L, LUA_GLOBALSINDEX, name_.c_str());
    } else {
        lua_pop(L, 1);
    }
}

// Resolved on demand because the base may be registered later. A failed lookup leaves base_ null,
// so the next call tries again; a found class is kept.
ClassInfo* ClassInfo::Base() const {
    if (!base_ && baseType_ && core_) base_ = core_->FindClass(*baseType_);
    return base_;
}

// The walk starts at this class, so a class counts as deriving from itself.
bool ClassInfo::DerivesFrom(const void* key) const {
    return FindUp([key](const ClassInfo* c) { return c->typeKey_ == key; }) != nullptr;
}

OverloadSet& ClassInfo::Overloads(std::string_view name, bool isStatic) {
    auto& map = isStatic ? statics_ : methods_;
    auto it = map.find(name);
    if (it == map.end()) {
        it =
            map.emplace(std::string(name), std::make_unique<OverloadSet>(std::string(name), !isStatic, name_))
                .first;
    }
    // An existing name returns the same set, which is how a second registration becomes an
    // overload.
    return *it->second;
}

// Replaces any earlier entry for the name. The raw write matters for statics: a normal assignment
// to the class table could end up in StaticNewIndex.
void ClassInfo::Publish(lua_State* L, OverloadSet& set, bool isStatic) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, isStatic ? tableRef_ : methodsRef_);
    lua_pushlstring(L, set.Name().data(), set.Name().size());
    set.PushFunction(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void ClassInfo::SetAccessor(lua_State* L, int tableRef, std::string_view name, lua_CFunction fn) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    // Writing nil removes an entry, so registering a property again without a setter makes it
    // read-only.
    if (fn) {
        lua_pushcfunction(L, fn);
    } else {
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void ClassInfo::AddProperty(lua_State* L, std::string_view name, lua_CFunction getter, lua_CFunction setter) {
    SetAccessor(L, gettersRef_, name, getter);
    SetAccessor(L, settersRef_, name, setter);
}

void ClassInfo::AddStaticProperty(lua_State* L, std::string_view name, lua_CFunction getter,
                                  lua_CFunction setter) {
    SetAccessor(L, staticGettersRef_, name, getter);
    SetAccessor(L, staticSettersRef_, name, setter);
}

void ClassInfo::PushTable(lua_State* L) const {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef_);
}

// A missing entry reads as nil, which lua_tocfunction turns into null. The stack is left as it
// was.
lua_CFunction ClassInfo::FindAccessor(lua_State* L, int tableRef, int keyIndex) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushvalue(L, keyIndex);
    lua_rawget(L, -2);
    lua_CFunction fn = lua_tocfunction(L, -1);
    lua_pop(L, 2);
    return fn;
}

// Leaves one value on the stack either way; after false the caller must pop the nil.
bool ClassInfo::PushField(lua_State* L, int tableRef, int keyIndex) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushvalue(L, keyIndex);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    return !lua_isnil(L, -1);
}

const ClassInfo* ClassInfo::LiveClass(lua_State* L) {
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    if (!box->IsAlive()) {
        lua_pushstring(L, "object was destroyed");
        Raise(L);
    }
    return box->cls;
}

int ClassInfo::InstanceIndex(lua_State* L) {
    const ClassInfo* cls = LiveClass(L);
    // Tests the actual type, so obj[1] tries the indexer while obj["1"] is looked up by name.
    // Without an indexer in the chain, a number falls through to the name search.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        if (const ClassInfo* c = cls->FindUp([](const ClassInfo* c) { return c->indexGet_ != nullptr; })) {
            lua_settop(L, 2);
            return c->indexGet_(L);
        }
    }
    lua_CFunction getter = nullptr;
    // The nearest class wins, and within one class a method comes before a getter. A property of a
    // derived class therefore hides a base method of the same name.
    const ClassInfo* hit = cls->FindUp([L, &getter](const ClassInfo* c) {
        if (PushField(L, c->methodsRef_, 2)) return true;
        lua_pop(L, 1);
        getter = FindAccessor(L, c->gettersRef_, 2);
        return getter != nullptr;
    });
    if (!hit) {
        lua_pushnil(L);
        return 1;
    }
    if (!getter) return 1;  // the method, pushed by the search
    lua_settop(L, 2);
    return getter(L);
}

int ClassInfo::InstanceNewIndex(lua_State* L) {
    const ClassInfo* cls = LiveClass(L);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        if (const ClassInfo* c = cls->FindUp([](const ClassInfo* c) { return c->indexSet_ != nullptr; })) {
            lua_settop(L, 3);
            return c->indexSet_(L);
        }
    }
    lua_CFunction setter = nullptr;
    // A getter alone also ends the search, so a read-only property in a derived class hides a
    // writable one in its base instead of writing through to it.
    const ClassInfo* hit = cls->FindUp([L, &setter](const ClassInfo* c) {
        setter = FindAccessor(L, c->settersRef_, 2);
        return setter || FindAccessor(L, c->gettersRef_, 2);
    });
    if (setter) {
        lua_settop(L, 3);
        setter(L);
        return 0;
    }
    if (hit) {
        lua_pushfstring(L, "property '%s' of '%s' is read-only", luaL_optstring(L, 2, "?"),
                        cls->name_.c_str());
    } else {
        // Only string keys are printed as they are; others show their type, so assigning obj[true]
        // reports no property 'boolean'.
        lua_pushfstring(L, "'%s' has no property '%s'", cls->name_.c_str(),
                        lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2));
    }
    Raise(L);
}

int ClassInfo::StaticIndex(lua_State* L) {
    auto* self = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_CFunction getter = nullptr;
    const ClassInfo* hit = self->FindUp([L, self, &getter](const ClassInfo* c) {
        if ((getter = FindAccessor(L, c->staticGettersRef_, 2))) return true;
        // Static functions and enumerations of a base are raw fields of its table.
        if (c != self) {
            // A raw read, so the base table's own __index does not start a second search; this
            // walk already covers the bases.
            if (PushField(L, c->tableRef_, 2)) return true;
            lua_pop(L, 1);
        }
        // Instance methods are reachable through the class too: Class.Method(obj, ...).
        if (PushField(L, c->methodsRef_, 2)) return true;
        lua_pop(L, 1);
        return false;
    });
    if (!hit) {
        lua_pushnil(L);
        return 1;
    }
    if (!getter) return 1;
    lua_settop(L, 2);
    return getter(L);
}

int ClassInfo::StaticNewIndex(lua_State* L) {
    auto* self = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_CFunction setter = nullptr;
    // Inherited static properties count too: a read-only one in a base cannot be shadowed by
    // assigning to the derived class.
    const ClassInfo* hit = self->FindUp([L, &setter](const ClassInfo* c) {
        setter = FindAccessor(L, c->staticSettersRef_, 2);
        return setter || FindAccessor(L, c->staticGettersRef_, 2);
    });
    if (setter) {
        lua_settop(L, 3);
        setter(L);
        return 0;
    }
    if (hit) {
        lua_pushfstring(L, "property '%s' of '%s' is read-only", luaL_optstring(L, 2, "?"),
                        self->name_.c_str());
        Raise(L);
    }
    // Scripts may extend a class table with fields of their own.
    lua_settop(L, 3);
    // Raw, because a normal assignment of a missing key would call StaticNewIndex again. The field
    // lands on the class being assigned to, never on its base.
    lua_rawset(L, 1);
    return 0;
}

int ClassInfo::Collect(lua_State* L) {
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    // Lua frees the userdata block itself, so only the destructor runs here; delete would release
    // memory C++ does not own.
    box->~ObjectBox();
    return 0;
}

// Does not go through LiveClass, so printing a destroyed object gives text instead of raising an
// error.
int ClassInfo::ToString(lua_State* L) {
    auto* self = static_cast<ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, 1));
    if (box->IsAlive()) {
        lua_pushfstring(L, "%s: %p", self->name_.c_str(), static_cast<void*>(box->object));
    } else {
        lua_pushfstring(L, "%s: destroyed", self->name_.c_str());
    }
    return 1;
}

}  // namespace rf::script
