#pragma once
// A Lua table into a dynamic message, field by field by name. Integers take Lua numbers that are
// whole, LuaJIT int64/uint64 cdata and decimal strings, checked against the field's range; enums take
// a value's name or number; bytes take Lua strings and byte arrays; repeated fields take arrays, maps
// take tables, messages take tables. A value that does not fit, or a key that names no field, throws
// PbError naming the field's path.
#include <google/protobuf/message.h>

#include "script/Lua.h"

namespace rf::script {

class PbEncoder {
  public:
    static void FromTable(lua_State* L, int idx, google::protobuf::Message& msg);
};

}  // namespace rf::script
