// The engine's routine pass against a bare loop resuming the same routines. Both sides hold 100,000
// coroutines of the engine's routine type, made the same way, that wait one frame each; one pass
// resumes every one of them once. The figure is what the driver adds over resuming them directly.
// A minimal generator (the smallest possible promise) is timed as well, for reference only.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Enumerator.h"

namespace {

const int ROUTINES = std::getenv("RF_BENCH_ROUTINES") ? std::atoi(std::getenv("RF_BENCH_ROUTINES")) : 100000;
constexpr int REPETITIONS = 9;
constexpr int PASSES_PER_REPETITION = 20;

rf::engine::Enumerator OneFrameLoop(long& counter) {
    for (;;) {
        ++counter;
        co_yield nullptr;
    }
}

// The anchor: the same coroutines, resumed from a plain vector of handles.
struct BareSide {
    long counter = 0;
    std::vector<std::shared_ptr<rf::engine::IEnumerator>> owned;
    std::vector<std::coroutine_handle<>> handles;
    BareSide() {
        owned.reserve(ROUTINES);
        handles.reserve(ROUTINES);
        for (int i = 0; i < ROUTINES; ++i) {
            auto routine = OneFrameLoop(counter).Share();
            handles.push_back(static_cast<rf::engine::Enumerator&>(*routine).NativeHandle());
            owned.push_back(std::move(routine));
        }
    }
    void Pass() {
        for (auto h : handles) h.resume();
    }
};

struct EngineSide {
    long counter = 0;
    rf::engine::Engine engine;
    EngineSide() : engine(FixedClock()) {
        for (int i = 0; i < ROUTINES; ++i) engine.Routines().Start(OneFrameLoop(counter).Share());
    }
    static rf::engine::Settings FixedClock() {
        rf::engine::Settings s;
        s.clock = rf::engine::EClockMode::Fixed;
        return s;
    }
    void Pass() { engine.RunRoutinePass(); }
};

// For reference: a generator with an empty promise.
struct MinimalGenerator {
    struct promise_type {
        MinimalGenerator get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

MinimalGenerator MinimalLoop(long& counter) {
    for (;;) {
        ++counter;
        co_yield nullptr;
    }
}

struct MinimalSide {
    long counter = 0;
    std::vector<std::coroutine_handle<>> handles;
    MinimalSide() {
        handles.reserve(ROUTINES);
        for (int i = 0; i < ROUTINES; ++i) handles.push_back(MinimalLoop(counter).handle);
    }
    ~MinimalSide() {
        for (auto h : handles) h.destroy();
    }
    void Pass() {
        for (auto h : handles) h.resume();
    }
};

template <typename Side>
double TimePasses(Side& side) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PASSES_PER_REPETITION; ++i) side.Pass();
    benchmark::DoNotOptimize(side.counter);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    BareSide bareSide;
    EngineSide engineRun;
    MinimalSide minimalSide;
    const int reps = rf::bench::Repetitions(REPETITIONS);

    // Side by side, alternating inside each repetition, so both see the same machine state.
    rf::bench::Pair pass("bare loop over the handles", "engine routine pass");
    pass.Run(
        reps,
        [&] {
            return rf::bench::Sample{TimePasses(bareSide) / PASSES_PER_REPETITION, 0};
        },
        [&] {
            return rf::bench::Sample{TimePasses(engineRun) / PASSES_PER_REPETITION, 0};
        });
    pass.PrintTimes("us", 1e6);
    rf::bench::Pair reference("bare loop over the handles", "minimal generators (reference)");
    reference.Run(
        reps,
        [&] {
            return rf::bench::Sample{TimePasses(bareSide) / PASSES_PER_REPETITION, 0};
        },
        [&] {
            return rf::bench::Sample{TimePasses(minimalSide) / PASSES_PER_REPETITION, 0};
        });
    reference.PrintTimes("us", 1e6);
    if (engineRun.engine.Routines().Count() != static_cast<std::size_t>(ROUTINES)) {
        std::fprintf(stderr, "routines were lost during the run\n");
        return 1;
    }
    rf::bench::PrintFigure("engine.routine_pass_vs_bare_coroutine", pass.Cost(), "<=", 2,
                           std::to_string(ROUTINES) + " routines");
    return 0;
}
