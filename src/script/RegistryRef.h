#pragma once
// One value kept alive in a state's registry on behalf of the host. Released when the last holder
// lets go, unless the state closed first (then there is nothing left to release).
#include <memory>

#include "script/Lua.h"
#include "script/StateCore.h"

namespace rf::script {

class RegistryRef {
  public:
    // Takes the value on top of L (popping it).
    RegistryRef(std::shared_ptr<StateCore> core, lua_State* L);
    RegistryRef(const RegistryRef&) = delete;
    RegistryRef& operator=(const RegistryRef&) = delete;
    ~RegistryRef();

    bool IsOpen() const { return core_->IsOpen(); }
    StateCore& Core() const { return *core_; }
    int Ref() const { return ref_; }
    // Pushes the value onto L (any thread of the state).
    void Push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref_); }

  private:
    std::shared_ptr<StateCore> core_;
    int ref_ = LUA_NOREF;
};

}  // namespace rf::script
