#pragma once
// One bound host class inside one Lua state: its global table (static members, enumerations), the
// metatable its instances carry, and the member tables both look names up in. Members of a base class
// are found by walking the base chain at lookup time, so members added to a base later still show in
// every class derived from it. The base itself is named by its C++ type and found in the state's
// registry when first needed, so a class may be bound before its base.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "script/Lua.h"
#include "script/OverloadSet.h"

namespace rf::script {

class StateCore;

class ClassInfo {
  public:
    // Creates the tables in L and, when publish is set, makes the class table the global `name`.
    ClassInfo(lua_State* L, StateCore* core, std::string name, bool publish = true);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    // The bound base class; null when there is none or it is not bound (yet).
    ClassInfo* Base() const;
    void SetBase(ClassInfo* base) {
        base_ = base;
        baseType_ = nullptr;
    }
    // Names the base by its C++ type; it is looked up when first needed.
    void SetBaseType(const std::type_info& type) {
        base_ = nullptr;
        baseType_ = &type;
    }
    // True when a base was named by type and no class is bound to it.
    bool HasUnboundBase() const { return baseType_ && !Base(); }
    // Identity of the C++ type bound to this class (null for static-only classes).
    const void* TypeKey() const { return typeKey_; }
    void SetTypeKey(const void* key) { typeKey_ = key; }
    // True when this class or one of its bases is bound to the C++ type with this key.
    bool DerivesFrom(const void* key) const;

    int MetatableRef() const { return metatableRef_; }
    int TableRef() const { return tableRef_; }

    // The overloads under a name (instance and static names are separate).
    OverloadSet& Overloads(std::string_view name, bool isStatic);
    // Publishes the current overloads of a name (call after adding a candidate).
    void Publish(lua_State* L, OverloadSet& set, bool isStatic);

    // Property accessors are thunks without upvalues: they read self at 1 and the value at 3.
    void AddProperty(lua_State* L, std::string_view name, lua_CFunction getter, lua_CFunction setter);
    void AddStaticProperty(lua_State* L, std::string_view name, lua_CFunction getter, lua_CFunction setter);
    // Integer-keyed access (obj[i]); either may be null.
    void SetIndexer(lua_CFunction getter, lua_CFunction setter) {
        indexGet_ = getter;
        indexSet_ = setter;
    }
    // Pushes the class table (for enumerations and constants).
    void PushTable(lua_State* L) const;

    // Key under which each class metatable keeps its ClassInfo*.
    static const void* MetaKey();

  private:
    // The class of the live object at slot 1; raises "object was destroyed" for a dead one.
    static const ClassInfo* LiveClass(lua_State* L);
    // The first class up the chain from this one for which found(c) holds, else null.
    template <typename Found>
    const ClassInfo* FindUp(Found found) const {
        for (const ClassInfo* c = this; c; c = c->Base()) {
            if (found(c)) return c;
        }
        return nullptr;
    }
    // Pushes t[key] of the registry table ref; returns whether the value is not nil (it stays pushed
    // either way).
    static bool PushField(lua_State* L, int tableRef, int keyIndex);

    static int InstanceIndex(lua_State* L);
    static int InstanceNewIndex(lua_State* L);
    static int StaticIndex(lua_State* L);
    static int StaticNewIndex(lua_State* L);
    static int Collect(lua_State* L);
    static int ToString(lua_State* L);

    static void SetAccessor(lua_State* L, int tableRef, std::string_view name, lua_CFunction fn);
    static lua_CFunction FindAccessor(lua_State* L, int tableRef, int keyIndex);

    std::string name_;
    StateCore* core_;
    mutable ClassInfo* base_ = nullptr;
    const std::type_info* baseType_ = nullptr;
    const void* typeKey_ = nullptr;
    int tableRef_ = LUA_NOREF;
    int metatableRef_ = LUA_NOREF;
    int methodsRef_ = LUA_NOREF;
    int gettersRef_ = LUA_NOREF;
    int settersRef_ = LUA_NOREF;
    int staticGettersRef_ = LUA_NOREF;
    int staticSettersRef_ = LUA_NOREF;
    lua_CFunction indexGet_ = nullptr;
    lua_CFunction indexSet_ = nullptr;
    std::map<std::string, std::unique_ptr<OverloadSet>, std::less<>> methods_;
    std::map<std::string, std::unique_ptr<OverloadSet>, std::less<>> statics_;
};

}  // namespace rf::script
