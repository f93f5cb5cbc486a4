// libFuzzer target: pb.decode's work on arbitrary bytes, for a message type with every kind of field
// (nested and repeated messages, maps, enums, 64-bit integers, bytes, a oneof, a required field).
// Bytes that are not such a message must end in a PbError; a crash or a Lua stack overflow is a finding.
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/text_format.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "script/Lua.h"
#include "script/pb/PbDecoder.h"
#include "script/pb/PbError.h"
#include "script/pb/PbPool.h"

namespace {

// A FileDescriptorSet in text form. Node contains itself through kids and two, so input can nest
// messages to any depth it has bytes for. TagsEntry, with map_entry set and its key and value
// fields, is how a descriptor spells a map, which makes tags a map from string to int32.
constexpr const char* FILES = R"(
file {
  name: "fuzz.proto" package: "fz" syntax: "proto2"
  enum_type { name: "Kind" value { name: "A" number: 1 } value { name: "B" number: 2 } }
  message_type {
    name: "Node"
    field { name: "id" number: 1 label: LABEL_REQUIRED type: TYPE_INT64 }
    field { name: "name" number: 2 label: LABEL_OPTIONAL type: TYPE_STRING }
    field { name: "blob" number: 3 label: LABEL_OPTIONAL type: TYPE_BYTES }
    field { name: "kind" number: 4 label: LABEL_OPTIONAL type: TYPE_ENUM type_name: ".fz.Kind" }
    field { name: "kids" number: 5 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fz.Node" }
    field { name: "big" number: 6 label: LABEL_REPEATED type: TYPE_UINT64 }
    field { name: "f" number: 7 label: LABEL_OPTIONAL type: TYPE_FLOAT }
    field { name: "d" number: 8 label: LABEL_REPEATED type: TYPE_DOUBLE options { packed: true } }
    field { name: "s" number: 9 label: LABEL_OPTIONAL type: TYPE_SINT32 }
    field { name: "tags" number: 10 label: LABEL_REPEATED type: TYPE_MESSAGE type_name: ".fz.Node.TagsEntry" }
    field { name: "one" number: 11 label: LABEL_OPTIONAL type: TYPE_FIXED32 oneof_index: 0 }
    field { name: "two" number: 12 label: LABEL_OPTIONAL type: TYPE_MESSAGE type_name: ".fz.Node" oneof_index: 0 }
    field { name: "kinds" number: 13 label: LABEL_REPEATED type: TYPE_ENUM type_name: ".fz.Kind" }
    nested_type {
      name: "TagsEntry" options { map_entry: true }
      field { name: "key" number: 1 label: LABEL_OPTIONAL type: TYPE_STRING }
      field { name: "value" number: 2 label: LABEL_OPTIONAL type: TYPE_INT32 }
    }
    oneof_decl { name: "pick" }
  }
}
)";

// The type pool and Lua state shared by all inputs, since parsing the schema for each one would
// dominate the run. A schema that fails to parse or load aborts at once, because no input could be
// tested meaningfully without it.
struct World {
    rf::script::PbPool pool;
    lua_State* L = luaL_newstate();
    World() {
        google::protobuf::FileDescriptorSet set;
        if (!google::protobuf::TextFormat::ParseFromString(FILES, &set)) std::abort();
        // The pool takes serialized descriptors, so the text form is parsed and written back out
        // as binary before loading.
        const std::string bytes = set.SerializeAsString();
        std::string error;
        if (!pool.Load(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error)) {
            std::abort();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the rest of the process, so every input must leave the
    // Lua stack as it found it.
    static World w;
    // The depth before decoding serves twice: to check that exactly one value was added, and to
    // restore the stack afterwards.
    const int top = lua_gettop(w.L);
    try {
        rf::script::PbDecoder::Decode(w.L, w.pool, "fz.Node", std::span(data, size));
        // A successful decode must leave one table and nothing else; a stray value below it would
        // make the depth top + 2 and abort here.
        if (lua_gettop(w.L) != top + 1 || !lua_istable(w.L, -1)) std::abort();
    } catch (const rf::script::PbError&) {
    }
    // Runs after success and after a PbError alike. It drops the result, or whatever a decode that
    // stopped halfway had pushed, which would otherwise pile up in the shared state over many
    // inputs.
    lua_settop(w.L, top);
    return 0;
}
