#pragma once
// The userdata behind a host object in Lua. It keeps the object's life token, so a script holding an
// object that was destroyed sees "object was destroyed" instead of freed memory, and optionally a
// shared owner for objects the script itself created (buffers and the like).
#include <memory>
#include <typeinfo>

#include "engine/Object.h"
#include "script/Lua.h"

namespace rf::script {

class ClassInfo;

class ObjectBox {
  public:
    engine::Object* object = nullptr;
    std::shared_ptr<engine::LifeToken> life;
    std::shared_ptr<engine::Object> owner;  // set when Lua shares ownership
    ClassInfo* cls = nullptr;

    bool IsAlive() const { return object && life && life->alive; }

    // The box at idx when it is one of ours, else null.
    static ObjectBox* Test(lua_State* L, int idx);
    // Pushes the userdata of obj: the same userdata as before while it lives, a new one otherwise.
    // The class is the one bound to obj's dynamic type, else the one bound to staticType. Pushes nil
    // for null or destroyed objects. A non-null owner makes the userdata share ownership.
    static void Push(lua_State* L, engine::Object* obj, std::shared_ptr<engine::Object> owner,
                     const std::type_info& staticType);
};

}  // namespace rf::script
