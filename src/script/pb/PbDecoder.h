#pragma once
// A message into a Lua table. Every scalar field is present, absent ones with their defaults; a
// message field is present only when set; a member of a oneof (or a proto3 optional) only when set;
// repeated fields are arrays (empty when absent), maps are tables. Enums give their value's name (the
// number for a value the type does not declare), 64-bit integers a number up to 2^53 in magnitude and
// a decimal string beyond, bytes and strings a Lua string.
#include <google/protobuf/message.h>

#include <cstdint>
#include <span>

#include "script/Lua.h"

namespace rf::script {

class PbPool;

class PbDecoder {
  public:
    // Pushes the table of msg.
    static void PushTable(lua_State* L, const google::protobuf::Message& msg);
    // Parses bytes as the named type and pushes its table. Throws PbError for an unknown type, bytes
    // that are not such a message, or a message missing a required field.
    static void Decode(lua_State* L, PbPool& pool, std::string_view type,
                       std::span<const std::uint8_t> bytes);
};

}  // namespace rf::script
