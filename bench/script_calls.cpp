// Two costs of the script layer against the raw Lua C API, measured side by side in one state:
//   - calling "Game.Update" (an empty function) by dotted name against the loop a careful engineer
//     writes by hand: the keys "Game" and "Update" interned once and kept in the registry, raw gets
//     from the globals, a table checked before it is indexed and a function before it is called, one
//     pcall through the same traceback handler;
//   - a static Int(x) bound through Class, called 1,000,000 times from a Lua loop, against a plain
//     lua_CFunction doing the same number-to-int32 conversion registered as a global.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "script/Class.h"
#include "script/State.h"

namespace {

constexpr int REPETITIONS = 9;
constexpr int CALLS_PER_REPETITION = 300000;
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

// The hand-written call: keys interned once, raw lookups, the traceback handler from the registry.
struct RawDotted {
    lua_State* L;
    int handlerRef;
    int gameKey;
    int updateKey;

    explicit RawDotted(rf::script::State& state) : L(state.Raw()), handlerRef(state.Core()->TracebackRef()) {
        lua_pushliteral(L, "Game");
        gameKey = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_pushliteral(L, "Update");
        updateKey = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    void Call() const {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handlerRef);
        lua_rawgeti(L, LUA_REGISTRYINDEX, gameKey);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, updateKey);
            lua_rawget(L, -2);
            lua_remove(L, -2);
            if (lua_isfunction(L, -1)) {
                if (lua_pcall(L, 0, 0, -2) != 0) lua_pop(L, 1);
                lua_pop(L, 1);
                return;
            }
        }
        lua_pop(L, 2);
    }
};

void BM_RawDottedCall(benchmark::State& state) {
    RawDotted raw(*lua);
    for (auto _ : state) raw.Call();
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

}  // namespace

int main(int argc, char** argv) {
    rf::script::State state;
    Prepare(state);
    lua = &state;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    using rf::bench::Measure;
    const int reps = rf::bench::Repetitions(REPETITIONS);
    RawDotted raw(state);
    rf::bench::Pair dotted("raw dotted call (interned keys)", "State::CallGlobal(\"Game.Update\")");
    dotted.Run(
        reps,
        [&] {
            return Measure([&] {
                for (int i = 0; i < CALLS_PER_REPETITION; ++i) raw.Call();
            });
        },
        [&] {
            return Measure([&] {
                for (int i = 0; i < CALLS_PER_REPETITION; ++i)
                    benchmark::DoNotOptimize(state.CallGlobal("Game.Update"));
            });
        });
    rf::bench::Pair statics("raw lua_CFunction loop", "bound static loop");
    statics.Run(
        reps,
        [&] {
            return Measure(
                [&] { benchmark::DoNotOptimize(state.CallGlobal<double>("RawLoop", LOOP_CALLS)); });
        },
        [&] {
            return Measure(
                [&] { benchmark::DoNotOptimize(state.CallGlobal<double>("BoundLoop", LOOP_CALLS)); });
        });
    dotted.PrintTimes();
    statics.PrintTimes();
    rf::bench::PrintFigure("script.dotted_call_vs_raw", dotted.Cost(), "<=", 1.3);
    rf::bench::PrintFigure("script.static_call_vs_raw_cfunction", statics.Cost(), "<=", 1.4);
    return 0;
}
