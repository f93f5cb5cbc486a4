/*
 * Ties a registry slot to a C++ lifetime: the constructor takes the slot, the destructor frees it.
 */
#include "script/RegistryRef.h"

namespace rf::script {

RegistryRef::RegistryRef(std::shared_ptr<StateCore> core, lua_State* L)
    : core_(std::move(core)), ref_(luaL_ref(L, LUA_REGISTRYINDEX)) {}

RegistryRef::~RegistryRef() {
    if (core_->IsOpen()) luaL_unref(core_->Main(), LUA_REGISTRYINDEX, ref_);
}

}  // namespace rf::script
