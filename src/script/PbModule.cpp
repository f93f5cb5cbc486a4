#include "script/PbModule.h"

namespace rf::script {

int PbModule::Open(lua_State* L) {
    return luaL_error(L, "module 'pb' is not available");
}

}  // namespace rf::script
