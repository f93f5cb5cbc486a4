// Util.Int called from Lua against a raw lua_CFunction doing the same conversion, registered as a
// plain global: the figure is what the binding layer adds to a one-argument static call.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "client/boot/Subsystems.h"
#include "client/bridge/Util.h"
#include "script/State.h"

namespace {

constexpr int CALLS = 1000000;
constexpr int REPETITIONS = 9;

int RawInt(lua_State* L) {
    int v = rf::Util::ToInt32(luaL_checknumber(L, 1));
    lua_pushinteger(L, v);
    return 1;
}

}  // namespace

int main() {
    rf::script::State state;
    for (const rf::Subsystem& subsystem : rf::Subsystems::All())
        if (subsystem.bindFace) subsystem.bindFace(state);
    lua_register(state.Raw(), "RawInt", &RawInt);
    state.DoString(R"(
function BenchUtil(n) local f = Util.Int local s = 0 for i = 1, n do s = s + f(i + 0.25) end return s end
function BenchRaw(n) local f = RawInt local s = 0 for i = 1, n do s = s + f(i + 0.25) end return s end
)");
    auto loop = [&](const char* fn) {
        return rf::bench::Measure([&] { benchmark::DoNotOptimize(state.CallGlobal<double>(fn, CALLS)); });
    };
    loop("BenchUtil");
    loop("BenchRaw");
    rf::bench::Pair pair("raw lua_CFunction x 1000000", "Util.Int x 1000000");
    pair.Run(
        rf::bench::Repetitions(REPETITIONS), [&] { return loop("BenchRaw"); },
        [&] { return loop("BenchUtil"); });
    pair.PrintTimes();
    rf::bench::PrintFigure("bridge.util_int_vs_raw_cfunction", pair.Cost(), "<=", 1.4);
    return 0;
}
