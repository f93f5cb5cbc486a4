/*
 * Puts the protobuf pool and its four Lua functions together. Open creates the pool as a userdata
 * and gives it to each function as upvalue 1, so the pool lives as long as one of them does. The
 * functions check their arguments, then hand the work to the pool, the encoder or the decoder.
 * Failures in encoding and decoding arrive as PbError and leave as Lua errors, while a failed load
 * is returned to the script as values.
 */
#include "script/PbModule.h"

#include <new>
#include <string>

#include "script/Stack.h"
#include "script/pb/PbDecoder.h"
#include "script/pb/PbEncoder.h"
#include "script/pb/PbError.h"
#include "script/pb/PbPool.h"

namespace rf::script {
namespace {

constexpr const char* POOL_META = "rf.pb.pool";

PbPool& Pool(lua_State* L) {
    return *static_cast<PbPool*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int CollectPool(lua_State* L) {
    // Only the destructor runs here; the memory itself belongs to Lua, which frees it after the
    // finalizer.
    static_cast<PbPool*>(lua_touserdata(L, 1))->~PbPool();
    return 0;
}

std::span<const std::uint8_t> BytesArg(lua_State* L, int idx, const char* fn) {
    // Scoring first gives a bad argument an error that names the pb function, instead of the
    // ArgError that View would throw.
    if (BytesScore::Score(L, idx) < 0) {
        luaL_error(L, "%s: bad argument #%d (string or ByteArray expected, got %s)", fn, idx,
                   luaL_typename(L, idx));
    }
    return BytesScore::View(L, idx);
}

std::string_view TypeArg(lua_State* L, const char* fn) {
    // Numbers are refused too, although lua_tolstring would convert them.
    if (lua_type(L, 1) != LUA_TSTRING) {
        luaL_error(L, "%s: bad argument #1 (message type name expected, got %s)", fn, luaL_typename(L, 1));
    }
    size_t len = 0;
    const char* s = lua_tolstring(L, 1, &len);
    return {s, len};
}

// The error text leaves the C++ frames before the Lua error is raised.
int Raise(lua_State* L, const std::string& message) {
    lua_pushlstring(L, message.data(), message.size());
    return lua_error(L);
}

int Load(lua_State* L) {
    auto bytes = BytesArg(L, 1, "pb.load");
    std::string error;
    if (Pool(L).Load(bytes, error)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

int Encode(lua_State* L) {
    std::string_view type = TypeArg(L, "pb.encode");
    std::string error;
    try {
        PbPool& pool = Pool(L);
        auto msg = pool.New(pool.Require(type, "pb.encode"));
        PbEncoder::FromTable(L, 2, *msg);
        // Checked by hand because the partial serialization below does not insist on required
        // fields.
        if (!msg->IsInitialized()) {
            throw PbError("pb.encode: '" + msg->GetDescriptor()->full_name() +
                          "' is missing required fields: " + msg->InitializationErrorString());
        }
        std::string out;
        msg->SerializePartialToString(&out);
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    } catch (const PbError& e) {
        error = e.what();
        // Messages that already start with "pb." stay as they are; others gain the function and
        // type, so "bad value" for type Login becomes "pb.encode: 'Login': bad value".
        if (error.rfind("pb.", 0) != 0) error = "pb.encode: '" + std::string(type) + "': " + error;
    }
    return Raise(L, error);
}

int Decode(lua_State* L) {
    std::string_view type = TypeArg(L, "pb.decode");
    auto bytes = BytesArg(L, 2, "pb.decode");
    std::string error;
    try {
        PbDecoder::Decode(L, Pool(L), type, bytes);
        return 1;
    } catch (const PbError& e) {
        error = e.what();
    }
    return Raise(L, error);
}

int Clear(lua_State* L) {
    Pool(L).Clear();
    return 0;
}

}  // namespace

int PbModule::Open(lua_State* L) {
    void* mem = lua_newuserdata(L, sizeof(PbPool));
    new (mem) PbPool();
    // The metatable is pushed whether it is new or already registered, but __gc needs setting only
    // the first time.
    if (luaL_newmetatable(L, POOL_META)) {
        lua_pushcfunction(L, &CollectPool);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    const int pool = lua_gettop(L);

    static const luaL_Reg FUNCTIONS[] = {
        {"load", &Load}, {"encode", &Encode}, {"decode", &Decode}, {"clear", &Clear}};
    lua_createtable(L, 0, 4);
    for (const auto& f : FUNCTIONS) {
        lua_pushvalue(L, pool);
        lua_pushcclosure(L, f.func, 1);
        lua_setfield(L, -2, f.name);
    }
    lua_remove(L, pool);
    return 1;
}

}  // namespace rf::script
