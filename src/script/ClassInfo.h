#pragma once
// One bound host class inside one Lua state: its global table (static members, enumerations), the
// metatable its instances carry, and the member tables both look names up in. Members of a base class
// are found by walking the base chain at lookup time, so members added to a base later still show in
// every class derived from it.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "script/Lua.h"
#include "script/OverloadSet.h"

namespace rf::script {

class ClassInfo {
  public:
    // Creates the tables in L and, when publish is set, makes the class table the global `name`.
    ClassInfo(lua_State* L, std::string name, bool publish = true);
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& Name() const { return name_; }
    ClassInfo* Base() const { return base_; }
    void SetBase(ClassInfo* base) { base_ = base; }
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
    static int InstanceIndex(lua_State* L);
    static int InstanceNewIndex(lua_State* L);
    static int StaticIndex(lua_State* L);
    static int StaticNewIndex(lua_State* L);
    static int Collect(lua_State* L);
    static int ToString(lua_State* L);

    static void SetAccessor(lua_State* L, int tableRef, std::string_view name, lua_CFunction fn);
    static lua_CFunction FindAccessor(lua_State* L, int tableRef, int keyIndex);

    std::string name_;
    ClassInfo* base_ = nullptr;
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
