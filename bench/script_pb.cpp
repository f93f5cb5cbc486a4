// pb.encode + pb.decode of a 30-field message with a nested repeated message (5 skills), 100,000
// times from Lua, against the same round trip driven from C++: the type resolved once, the same
// dynamic messages, the same conversions from and to the Lua table, no Lua calls in between.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <unistd.h>

#include "BenchSupport.h"
#include "script/State.h"
#include "script/pb/PbDecoder.h"
#include "script/pb/PbEncoder.h"
#include "script/pb/PbPool.h"

namespace {

using namespace rf;

// Passed through bench::Repetitions before it reaches pair.Run, so the run count is decided there
// and not by this number alone.
constexpr int REPETITIONS = 9;
constexpr int ROUNDS = 100000;

// Lua source, run once to set the global STATUS. The raw string leaves "\1\2\3" for Lua to turn
// into three bytes. The values take different conversion paths: f2 does not fit in 32 bits, rank
// is given both by name and by number, and skills 3 and 5 leave it out.
constexpr const char* MESSAGE = R"(
    STATUS = {
        f1 = -12, f2 = 1234567890123, f3 = 7, f4 = 99, f5 = -3, f6 = 2.5, f7 = 0.25, f8 = true,
        f9 = "wudang", f10 = "\1\2\3", f11 = 1, f12 = 2, f13 = 3, f14 = 4, f15 = 5, f16 = 6.5,
        f17 = 7.5, f18 = false, f19 = "sword of the north wind", f20 = "bytes", f21 = 21, f22 = 22,
        f23 = 23, f24 = 24, f25 = 25, f26 = 26.25, f27 = 27.5, f28 = true, rank = "MASTER",
        skills = {
            {id = 1, name = "palm", level = 3, rank = "NOVICE"}, {id = 2, name = "kick", level = 5, rank = 2},
            {id = 3, name = "staff", level = 1}, {id = 4, name = "qi", level = 9, rank = "MASTER"},
            {id = 5, name = "dodge", level = 2},
        },
    }
)";

// Holds what both cases share. The Lua case uses the descriptors that pb.load read into the state,
// while the C++ case uses pool, so the same set is loaded twice.
struct Fixture {
    script::State state;
    script::PbPool pool;  // the C++ round trip's own, loaded from the same set
    // Points at a descriptor owned by pool, so it is valid only as long as pool is. Looking it up
    // once keeps the name lookup out of the C++ loop.
    const google::protobuf::Descriptor* type = nullptr;
    Fixture() {
        std::ifstream in(RF_BENCH_PROTO_SET, std::ios::binary);
        const std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        lua_State* L = state.Raw();
        // Pushed with an explicit length because a serialized descriptor set can contain zero
        // bytes.
        lua_pushlstring(L, set.data(), set.size());
        lua_setglobal(L, "DESCRIPTORS");
        state.DoString("pb = require 'pb'; assert(pb.load(DESCRIPTORS))");
        state.DoString(MESSAGE);
        // The loop runs inside Lua, so the timed part holds a single call from C++. Summing
        // #t.skills uses each decoded table and gives the caller a number to check.
        state.DoString(R"(
            function RoundTrips(n)
                local encode, decode, msg, sum = pb.encode, pb.decode, STATUS, 0
                for i = 1, n do
                    local t = decode("bench.Status", encode("bench.Status", msg))
                    sum = sum + #t.skills
                end
                return sum
            end
        )");
        std::string error;
        pool.Load(std::span(reinterpret_cast<const std::uint8_t*>(set.data()), set.size()), error);
        type = pool.Find("bench.Status");
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Does not return, so a sample from a failed round trip never reaches the pair.
void Fail(const char* what) {
    std::fprintf(stderr, "bench_script_pb: %s\n", what);
    std::exit(1);
}

bench::Sample FromLua() {
    lua_gc(F().state.Raw(), LUA_GCCOLLECT, 0);  // both cases start from a collected heap
    std::optional<int> sum;
    bench::Sample sample = bench::Measure([&] { sum = F().state.CallGlobal<int>("RoundTrips", ROUNDS); });
    // Each decoded message must have its 5 skills, so 100,000 rounds must add up to 500,000. An
    // empty optional means the call itself gave no number.
    if (!sum || *sum != 5 * ROUNDS) Fail("round trip failed");
    return sample;
}

bench::Sample FromCpp() {
    lua_State* L = F().state.Raw();
    lua_getglobal(L, "STATUS");
    // STATUS stays at this stack index for the whole run; FromTable reads it there and each round
    // cuts the stack back to it.
    const int msgIdx = lua_gettop(L);
    long sum = 0;
    lua_gc(L, LUA_GCCOLLECT, 0);
    // sum is not reset inside the lambda, so the check below expects one pass of the loop per
    // measurement.
    bench::Sample sample = bench::Measure([&] {
        for (int i = 0; i < ROUNDS; ++i) {
            auto out = F().pool.New(F().type);
            script::PbEncoder::FromTable(L, msgIdx, *out);
            std::string bytes;
            // The Partial variants skip the check for required fields, here and in the parse
            // below.
            out->SerializePartialToString(&bytes);
            auto in = F().pool.New(F().type);
            in->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()));
            script::PbDecoder::PushTable(L, *in);
            lua_getfield(L, -1, "skills");
            sum += static_cast<long>(lua_objlen(L, -1));
            // Drops the decoded table and its skills field together. Without this the stack would
            // grow by two slots in each of the 100,000 rounds.
            lua_settop(L, msgIdx);
        }
    });
    if (sum != 5L * ROUNDS) Fail("round trip failed");
    lua_settop(L, msgIdx - 1);
    return sample;
}

}  // namespace

int main() {
    // Builds the fixture up front, so loading the descriptors and running the setup scripts stay
    // out of the compared runs.
    F();
    bench::Pair pair("round trip in C++", "round trip from Lua");
    // The functions go in the same order as the names given to the pair: C++ first, Lua second.
    pair.Run(bench::Repetitions(REPETITIONS), FromCpp, FromLua);
    pair.PrintTimes();
    bench::PrintFigure("pb.round_trip_lua_vs_cpp", pair.Cost(), "<=", 2,
                       "(30 fields and 5 nested skills, 100,000 encode+decode)");
    return 0;
}
