#pragma once
// The native modules every script state carries, opened in a fixed order: pb, lpeg, bit, socket.core,
// then the JSON modules "cjson" and "cjson.safe" registered as already loaded.
#include "script/Lua.h"

namespace rf::script {

class NativeLibraries {
  public:
    static void Open(lua_State* L);
};

}  // namespace rf::script
