#pragma once
// The one place the LuaJIT C API comes in. Everything in this layer includes this instead of the raw
// headers, so the C linkage and the few LuaJIT-only constants stay in one spot.
#include <lua.hpp>

namespace rf::script {

// LuaJIT reports FFI cdata (int64 boxes among them) with a type code the 5.1 headers do not name.
inline constexpr int LUA_TYPE_CDATA = 10;

}  // namespace rf::script
