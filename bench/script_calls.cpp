// Two costs of the script layer against the raw Lua C API, measured side by side in one state:
//   - calling "Game.Update" (an empty function) by dotted name against getglobal + getfield + pcall with
//     the same traceback handler;
//   - a static Int(x) bound through Class, called 1,000,000 times from a Lua loop, against a plain
//     lua_CFunction doing the same number-to-int32 conversion registered as a global.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "script/Class.h"
#include "script/State.h"

namespace {

constexpr int REPETITIONS = 7;
constexpr int CALLS_PER_REPETITION = 200000;
constexpr int LOOP_CALLS = 1000000;

rf::script::State* lua = nullptr;

int RawInt(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int>(luaL_checknumber(L, 1))));
    return 1;
}

struct Bench {
    static int Int(int x) { return x; }
};

void Prepare(rf::script::State& state) {
    state.DoString("Game = { Update = function() end }");
    lua_register(state.Raw(), "RawInt", &RawInt);
    rf::script::Class<>(state, "Bench").Function<&Bench::Int>("Int");
    state.DoString(R"(
        function RawLoop(n) local s = 0 for i = 1, n do s = s + RawInt(i + 0.5) end return s end
        function BoundLoop(n) local s = 0 for i = 1, n do s = s + Bench.Int(i + 0.5) end return s end
    )");
}

void RawDottedCall(lua_State* L, int tracebackRef) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef);
    lua_getglobal(L, "Game");
    lua_getfield(L, -1, "Update");
    lua_remove(L, -2);
    if (lua_pcall(L, 0, 0, -2) != 0) lua_pop(L, 1);
    lua_pop(L, 1);
}

void BM_RawDottedCall(benchmark::State& state) {
    lua_State* L = lua->Raw();
    int ref = lua->Core()->TracebackRef();
    for (auto _ : state) RawDottedCall(L, ref);
}
BENCHMARK(BM_RawDottedCall);

void BM_DottedCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lua->CallGlobal("Game.Update"));
}
BENCHMARK(BM_DottedCall);

void BM_RawCFunctionLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lua->CallGlobal<double>("RawLoop", LOOP_CALLS));
}
BENCHMARK(BM_RawCFunctionLoop)->Unit(benchmark::kMillisecond);

void BM_BoundStaticLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lua->CallGlobal<double>("BoundLoop", LOOP_CALLS));
}
BENCHMARK(BM_BoundStaticLoop)->Unit(benchmark::kMillisecond);

template <typename F>
double Seconds(F&& f) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    rf::script::State state;
    Prepare(state);
    lua = &state;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    lua_State* L = state.Raw();
    int ref = state.Core()->TracebackRef();
    std::vector<double> dotted, statics;
    for (int r = 0; r < REPETITIONS; ++r) {
        double raw = Seconds([&] {
            for (int i = 0; i < CALLS_PER_REPETITION; ++i) RawDottedCall(L, ref);
        });
        double ours = Seconds([&] {
            for (int i = 0; i < CALLS_PER_REPETITION; ++i)
                benchmark::DoNotOptimize(state.CallGlobal("Game.Update"));
        });
        dotted.push_back(ours / raw);

        double rawLoop =
            Seconds([&] { benchmark::DoNotOptimize(state.CallGlobal<double>("RawLoop", LOOP_CALLS)); });
        double boundLoop =
            Seconds([&] { benchmark::DoNotOptimize(state.CallGlobal<double>("BoundLoop", LOOP_CALLS)); });
        statics.push_back(boundLoop / rawLoop);
    }
    std::printf("script.dotted_call_vs_raw: %.2f (goal <= 2)\n", Median(dotted));
    std::printf("script.static_call_vs_raw_cfunction: %.2f (goal <= 3)\n", Median(statics));
    return 0;
}
