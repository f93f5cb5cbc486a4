// The scheduler's routine pass against a bare loop over the same number of C++20 coroutines: 100,000
// tasks that each wait one frame. The anchor resumes the very coroutine type the tasks are written in
// (engine::Enumerator, with the same body), so the figure is what Routines adds per task per frame; a
// second figure compares with the smallest possible C++20 coroutine (an empty promise).
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/bridge/Routines.h"
#include "engine/Engine.h"

namespace {

// RF_BENCH_TASKS overrides the count, to tell cache effects from per-step work.
const int TASKS = std::getenv("RF_BENCH_TASKS") ? std::atoi(std::getenv("RF_BENCH_TASKS")) : 100000;
constexpr int FRAMES = 20;
constexpr int REPETITIONS = 7;

// The anchor: the smallest coroutine that can be resumed forever.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return Bare{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> h;
};

Bare BareLoop(int* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

rf::engine::Enumerator TaskLoop(int* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    using clock = std::chrono::steady_clock;
    std::vector<double> bare, minimal, pass;
    for (int rep = 0; rep < REPETITIONS; ++rep) {
        int counter = 0;
        {
            std::vector<rf::engine::Enumerator> coroutines;
            coroutines.reserve(TASKS);
            for (int i = 0; i < TASKS; ++i) coroutines.push_back(TaskLoop(&counter));
            for (auto& c : coroutines) c.MoveNext();
            auto t0 = clock::now();
            for (int f = 0; f < FRAMES; ++f)
                for (auto& c : coroutines) c.MoveNext();
            bare.push_back(Seconds(clock::now() - t0) / FRAMES);
        }
        {
            std::vector<Bare> coroutines;
            coroutines.reserve(TASKS);
            for (int i = 0; i < TASKS; ++i) coroutines.push_back(BareLoop(&counter));
            for (auto& c : coroutines) c.h.resume();
            auto t0 = clock::now();
            for (int f = 0; f < FRAMES; ++f)
                for (auto& c : coroutines) c.h.resume();
            minimal.push_back(Seconds(clock::now() - t0) / FRAMES);
            for (auto& c : coroutines) c.h.destroy();
        }
        {
            rf::engine::Settings settings;
            settings.clock = rf::engine::EClockMode::Fixed;
            rf::engine::Engine engine(settings);
            for (int i = 0; i < TASKS; ++i) rf::Routines::Start(TaskLoop(&counter));
            engine.Step();
            auto t0 = clock::now();
            for (int f = 0; f < FRAMES; ++f) engine.RunRoutinePass();
            pass.push_back(Seconds(clock::now() - t0) / FRAMES);
            rf::Routines::StopRoutine();
            engine.Step();
        }
        rf::Routines::instance = nullptr;
    }
    double b = Median(bare), m = Median(minimal), p = Median(pass);
    std::printf("bare loop resuming %d task coroutines: %.3f ms per frame (median of %d)\n", TASKS, b * 1e3,
                REPETITIONS);
    std::printf("bare loop resuming %d minimal coroutines: %.3f ms per frame (median of %d)\n", TASKS,
                m * 1e3, REPETITIONS);
    std::printf("Routines pass, %d one-frame tasks: %.3f ms per frame (median of %d)\n", TASKS, p * 1e3,
                REPETITIONS);
    std::printf("routines.step_vs_minimal_coroutine: %.2f (goal <= 4)\n", p / m);
    std::printf("routines.step_vs_bare_coroutine: %.2f (goal <= 4)\n", p / b);
    return 0;
}
