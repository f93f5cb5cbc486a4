// Util.Int called from Lua against a raw lua_CFunction doing the same conversion, registered as a
// plain global: the figure is what the binding layer adds to a one-argument static call.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "client/boot/Subsystems.h"
#include "client/bridge/Util.h"
#include "engine/Log.h"
#include "script/State.h"

namespace {

int RawInt(lua_State* L) {
    int v = rf::Util::ToInt32(luaL_checknumber(L, 1));
    lua_pushinteger(L, v);
    return 1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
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
    constexpr int CALLS = 1000000;
    constexpr int REPETITIONS = 7;
    std::vector<double> util, raw;
    auto time = [&](const char* fn) {
        auto t0 = std::chrono::steady_clock::now();
        state.CallGlobal(fn, CALLS);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    time("BenchUtil");
    time("BenchRaw");
    for (int r = 0; r < REPETITIONS; ++r) {
        util.push_back(time("BenchUtil"));
        raw.push_back(time("BenchRaw"));
    }
    double u = Median(util), w = Median(raw);
    std::printf("Util.Int x %d: %.2f ms; raw lua_CFunction x %d: %.2f ms (medians of %d)\n", CALLS, u * 1e3,
                CALLS, w * 1e3, REPETITIONS);
    std::printf("bridge.util_int_vs_raw_cfunction: %.2f (goal <= 3)\n", u / w);
    return 0;
}
