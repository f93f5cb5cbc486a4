// A DataBuffer message of 20 mixed fields built and read back from Lua, 100,000 times, against the
// same Lua loop over raw lua_CFunctions on a plain byte buffer (a userdata holding the bytes and a read
// position, each function checking its arguments and the bytes left, as careful hand binding would).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "BenchSupport.h"
#include "client/net/bind.h"
#include "engine/Engine.h"
#include "script/State.h"

namespace {

using namespace rf;

// Default count handed to bench::Repetitions in main.
constexpr int REPETITIONS = 9;
// Each round makes 20 writes and 20 reads plus two buffers, so one run is 2,000,000 writes and as
// many reads, which outweighs the single pcall around them.
constexpr int ROUNDS = 100000;

// The loop both sides run: New() makes the writing buffer, Read(bytes) the reading one.
constexpr const char* LOOP = R"(
    function RunRounds(New, Read, n)
        local sum = 0
        for i = 1, n do
            local b = New()
            b:WriteByte(7) b:WriteBoolean(true) b:WriteUInt16(513) b:WriteUInt32(70000)
            b:WriteInt32(-1) b:WriteInt32(i) b:WriteInt32(42) b:WriteInt32(-42)
            b:WriteInt64(1234567890123) b:WriteFloat(1.5) b:WriteFloat(-2.25) b:WriteDouble(3.125)
            b:WriteString("hello") b:WriteBytes("abc") b:WriteByte(255) b:WriteUInt16(65535)
            b:WriteUInt32(1) b:WriteInt32(i + 1) b:WriteBoolean(false) b:WriteByte(9)
            local r = Read(b:ToBytes())
            sum = sum + r:ReadByte() + (r:ReadBoolean() and 1 or 0) + r:ReadUInt16() + r:ReadUInt32()
            sum = sum + r:ReadInt32() + r:ReadInt32() + r:ReadInt32() + r:ReadInt32()
            local big = r:ReadInt64()
            sum = sum + r:ReadFloat() + r:ReadFloat() + r:ReadDouble()
            local s, t = r:ReadString(5), r:ReadBytes(3)
            sum = sum + r:ReadByte() + r:ReadUInt16() + r:ReadUInt32() + r:ReadInt32()
            sum = sum + (r:ReadBoolean() and 1 or 0) + r:ReadByte() + #big + #s
        end
        return sum
    end
)";

// --- the anchor: a byte buffer and raw C functions -------------------------------------------------

struct Raw {
    std::vector<std::uint8_t> bytes;
    // Moves forward only after Has has accepted a read. Writes append to bytes and leave it alone,
    // so one buffer could be written and read independently.
    std::size_t pos = 0;
};

// Registry key of the metatable. OpenRaw creates it, Make attaches it and Check compares against
// it, so all three must use this same name.
constexpr const char* RAW_META = "bench.RawBuffer";

// Raises a Lua error unless argument 1 is a userdata carrying this metatable, so callers use the
// result without a null check.
Raw* Check(lua_State* L) {
    return static_cast<Raw*>(luaL_checkudata(L, 1, RAW_META));
}
// Lua owns the userdata block and frees it itself. Only the destructor runs here, to release the
// vector's heap storage, which Lua knows nothing about.
int Gc(lua_State* L) {
    Check(L)->~Raw();
    return 0;
}
// Leaves the new userdata on top of the stack, which is what New and Read return to Lua.
Raw* Make(lua_State* L) {
    void* mem = lua_newuserdata(L, sizeof(Raw));
    // The object is constructed before the metatable is attached, so __gc can never run the
    // destructor on raw memory.
    Raw* r = new (mem) Raw();
    luaL_getmetatable(L, RAW_META);
    lua_setmetatable(L, -2);
    return r;
}
int New(lua_State* L) {
    // The loop's message comes to 69 bytes, so the vector still grows when the UInt32 near the end
    // would take it from 63 to 67.
    Make(L)->bytes.reserve(64);
    return 1;
}
int Read(lua_State* L) {
    size_t n = 0;
    const char* s = luaL_checklstring(L, 1, &n);
    Raw* r = Make(L);
    // Copies the bytes out of the Lua string, which stays alive meanwhile because it is still
    // argument 1 on the stack.
    r->bytes.assign(s, s + n);
    return 1;
}
void Put(Raw* r, const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    r->bytes.insert(r->bytes.end(), b, b + n);
}
template <typename T>
int WriteLE(lua_State* L) {
    Raw* r = Check(L);
    // Going through int64 first makes negative or too wide values wrap to the low bytes of T. The
    // value is stored in host order: on a little-endian machine 513 as a 16 bit field becomes 01
    // 02, and -1 as a 32 bit field becomes FF FF FF FF.
    T v = static_cast<T>(static_cast<std::int64_t>(luaL_checknumber(L, 2)));
    Put(r, &v, sizeof v);
    return 0;
}
int WriteBoolean(lua_State* L) {
    Raw* r = Check(L);
    // Follows Lua truth: nil, false or a missing argument store 0, and everything else stores 1,
    // the number 0 included.
    std::uint8_t v = lua_toboolean(L, 2) ? 1 : 0;
    Put(r, &v, 1);
    return 0;
}
// U must be the unsigned integer as wide as F, since the bits are copied across whole and its size
// picks the swap.
template <typename F, typename U>
int WriteBE(lua_State* L) {
    Raw* r = Check(L);
    F v = static_cast<F>(luaL_checknumber(L, 2));
    U bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Reverses the host order. On a little-endian machine 1.5f has the bits 3FC00000 and is stored
    // as 3F C0 00 00.
    bits = sizeof bits == 4 ? __builtin_bswap32(static_cast<std::uint32_t>(bits)) : __builtin_bswap64(bits);
    Put(r, &bits, sizeof bits);
    return 0;
}
// No length is stored with the text, so the reader has to know it: the loop asks for 5 bytes for
// "hello" and 3 for "abc".
int WriteText(lua_State* L) {
    Raw* r = Check(L);
    size_t n = 0;
    const char* s = luaL_checklstring(L, 2, &n);
    Put(r, s, n);
    return 0;
}
int ToBytes(lua_State* L) {
    Raw* r = Check(L);
    // The explicit length keeps zero bytes inside the message, which a C string push would cut
    // off.
    lua_pushlstring(L, reinterpret_cast<const char*>(r->bytes.data()), r->bytes.size());
    return 1;
}
bool Has(Raw* r, std::size_t n) {
    return r->pos + n <= r->bytes.size();
}
template <typename T>
int ReadLE(lua_State* L) {
    Raw* r = Check(L);
    T v{};
    // A short buffer yields 0 and leaves the position where it was, rather than raising an error.
    if (Has(r, sizeof v)) {
        std::memcpy(&v, r->bytes.data() + r->pos, sizeof v);
        r->pos += sizeof v;
    }
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
}
int ReadBoolean(lua_State* L) {
    Raw* r = Check(L);
    bool v = false;
    if (Has(r, 1)) v = r->bytes[r->pos++] != 0;
    lua_pushboolean(L, v);
    return 1;
}
int ReadInt64(lua_State* L) {
    Raw* r = Check(L);
    std::int64_t v = 0;
    if (Has(r, 8)) {
        std::memcpy(&v, r->bytes.data() + r->pos, 8);
        r->pos += 8;
    }
    // The value goes back as decimal text because a double holds integers exactly only up to 2^53.
    // The longest int64 takes 20 characters and a terminator, so 24 is enough.
    char text[24];
    lua_pushlstring(L, text, static_cast<size_t>(std::snprintf(text, sizeof text, "%" PRId64, v)));
    return 1;
}
template <typename F, typename U>
int ReadBE(lua_State* L) {
    Raw* r = Check(L);
    // Unlike ReadLE, a short buffer raises a Lua error here, which the pcall in Side catches.
    if (!Has(r, sizeof(U))) return luaL_error(L, "short");
    U bits;
    std::memcpy(&bits, r->bytes.data() + r->pos, sizeof bits);
    r->pos += sizeof bits;
    bits = sizeof bits == 4 ? __builtin_bswap32(static_cast<std::uint32_t>(bits)) : __builtin_bswap64(bits);
    F v;
    std::memcpy(&v, &bits, sizeof v);
    lua_pushnumber(L, v);
    return 1;
}
int ReadText(lua_State* L) {
    Raw* r = Check(L);
    const auto n = static_cast<std::size_t>(luaL_checkinteger(L, 2));
    // When too few bytes are left the result is an empty string and nothing is consumed, not a
    // partial read.
    if (!Has(r, n)) {
        lua_pushliteral(L, "");
        return 1;
    }
    lua_pushlstring(L, reinterpret_cast<const char*>(r->bytes.data() + r->pos), n);
    r->pos += n;
    return 1;
}

void OpenRaw(lua_State* L) {
    static const luaL_Reg METHODS[] = {{"WriteByte", &WriteLE<std::uint8_t>},
                                       {"WriteBoolean", &WriteBoolean},
                                       {"WriteUInt16", &WriteLE<std::uint16_t>},
                                       {"WriteUInt32", &WriteLE<std::uint32_t>},
                                       {"WriteInt32", &WriteLE<std::int32_t>},
                                       {"WriteInt64", &WriteLE<std::int64_t>},
                                       {"WriteFloat", &WriteBE<float, std::uint32_t>},
                                       {"WriteDouble", &WriteBE<double, std::uint64_t>},
                                       {"WriteString", &WriteText},
                                       {"WriteBytes", &WriteText},
                                       {"ToBytes", &ToBytes},
                                       {"ReadByte", &ReadLE<std::uint8_t>},
                                       {"ReadBoolean", &ReadBoolean},
                                       {"ReadUInt16", &ReadLE<std::uint16_t>},
                                       {"ReadUInt32", &ReadLE<std::uint32_t>},
                                       {"ReadInt32", &ReadLE<std::int32_t>},
                                       {"ReadInt64", &ReadInt64},
                                       {"ReadFloat", &ReadBE<float, std::uint32_t>},
                                       {"ReadDouble", &ReadLE<double>},
                                       {"ReadString", &ReadText},
                                       {"ReadBytes", &ReadText},
                                       {nullptr, nullptr}};
    // Must run before the first RawNew or RawRead, because Make looks this metatable up by name.
    luaL_newmetatable(L, RAW_META);
    lua_newtable(L);
    // With a null library name the functions go into the table on top of the stack. That table
    // becomes __index, kept apart from the metatable so scripts cannot reach __gc as a method.
    luaL_register(L, nullptr, METHODS);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &Gc);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    lua_pushcfunction(L, &New);
    lua_setglobal(L, "RawNew");
    lua_pushcfunction(L, &Read);
    lua_setglobal(L, "RawRead");
}

struct Fixture {
    // Declared before state, so it is constructed first and destroyed after the Lua state has
    // closed.
    engine::Engine engine;
    script::State state;
    Fixture() {
        RegisterNetBindings(state);
        OpenRaw(state.Raw());
        state.DoString(LOOP);
        // These wrappers give DataBuffer the two-function shape RunRounds expects. They cost this
        // side two extra Lua calls a round, while RawNew and RawRead are C functions called
        // directly.
        state.DoString(
            "BufNew = function() return DataBuffer.New() end  BufRead = function(b) return DataBuffer.New(b) "
            "end");
    }
};

// Both sides share this one Lua state, built on the first call.
Fixture& F() {
    static Fixture f;
    return f;
}

bench::Sample Side(const char* make, const char* read) {
    lua_State* L = F().state.Raw();
    // A full collection before the clock starts keeps buffers and strings left by the previous
    // side from being charged to this one.
    lua_gc(L, LUA_GCCOLLECT, 0);
    std::optional<double> sum;
    bench::Sample s = bench::Measure([&] {
        lua_getglobal(L, "RunRounds");
        lua_getglobal(L, make);
        lua_getglobal(L, read);
        lua_pushnumber(L, ROUNDS);
        // Protected, so an error in a binding is reported instead of reaching Lua's panic handler.
        // Three arguments go in and one result comes out.
        if (lua_pcall(L, 3, 1, 0) == 0)
            sum = lua_tonumber(L, -1);
        else
            std::fprintf(stderr, "bench_client_databuffer: %s\n", lua_tostring(L, -1));
        // Removes either the sum or the error message, so the stack is level again for the next
        // run.
        lua_pop(L, 1);
    });
    // An empty sum means the loop failed, and its time would be meaningless, so the process ends
    // before a figure is printed.
    if (!sum) std::exit(1);
    return s;
}

}  // namespace

int main() {
    // Builds the engine, the bindings and the Lua functions up front, before the pair starts.
    F();
    bench::Pair pair("raw lua_CFunctions over a byte buffer", "DataBuffer from Lua");
    pair.Run(
        bench::Repetitions(REPETITIONS), [] { return Side("RawNew", "RawRead"); },
        [] { return Side("BufNew", "BufRead"); });
    pair.PrintTimes();
    bench::PrintFigure("net.databuffer_vs_raw_cfunctions", pair.Cost(), "<=", 3.0,
                       "(20 mixed fields written and read back, 100,000 times)");
    return 0;
}
