#pragma once
// The protocol-buffer module "pb". Until the module on libprotobuf lands, requiring it raises a clear
// error; a script that never requires it is unaffected.
#include "script/Lua.h"

namespace rf::script {

class PbModule {
  public:
    // The package.preload entry for "pb".
    static int Open(lua_State* L);
};

}  // namespace rf::script
