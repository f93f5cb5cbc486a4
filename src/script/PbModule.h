#pragma once
// The protocol-buffer module "pb" on libprotobuf: descriptor sets loaded at run time, messages encoded
// from and decoded to Lua tables through dynamic messages.
//   pb.load(bytes)         adds a serialized FileDescriptorSet: true, or false and the reason
//   pb.encode(type, table) the message's bytes
//   pb.decode(type, bytes) the message's table
//   pb.clear()             forgets every loaded type
// Unknown types and values or bytes that do not fit raise Lua errors naming the type and the field.
// The loaded types belong to the state: each state opening the module has its own, freed with it.
#include "script/Lua.h"

namespace rf::script {

class PbModule {
  public:
    // The package.preload entry for "pb".
    static int Open(lua_State* L);
};

}  // namespace rf::script
