// The scheduler's routine pass against bare loops over the same number of C++20 coroutines that each
// wait one frame, at 2,000 tasks (in cache: the scheduler's own overhead) and at 100,000 (bound by
// memory). Two anchors: coroutines of the tasks' own type (engine::Enumerator, the same body) resumed
// from a vector, and the smallest coroutine there is, its frame padded to the tasks' frame size so
// both walk the same amount of memory.
//
// At 100,000 tasks the heap's layout decides the figure, so the three sides make their coroutine frames
// from one allocator of their own in the same order: a bump arena that holds nothing but frames, task i
// of every side made before task i + 1 of any side. No side's frames then share memory with the
// scheduler's records, the lists or freed vector buffers, and the layout is the same from run to run.
// Each repetition times all three in an order that rotates, and the figures are medians of
// per-repetition ratios.
#include <algorithm>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "client/bridge/Routines.h"
#include "engine/Engine.h"

namespace {

constexpr int REPETITIONS = 9;
// Resumes per repetition and side, so a repetition takes about as long at either size.
constexpr long RESUMES = 4000000;

// The size of the next allocation made while `capturing` is set: how the tasks' frame is measured.
bool capturing = false;
std::size_t captured = 0;

// The tasks' frame size, which the minimal coroutine's frame is padded to.
std::size_t padTo = 0;

// The frames' arena: while `arenaOn` is set every allocation is carved from it (16-byte aligned, as
// malloc's are); what is freed inside it stays until the arena goes.
struct FrameArena {
    explicit FrameArena(std::size_t bytes) : base(static_cast<char*>(std::malloc(bytes))), size(bytes) {
        if (!base) throw std::bad_alloc();
    }
    ~FrameArena();
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;
    bool Holds(const void* p) const {
        auto* c = static_cast<const char*>(p);
        return c >= base && c < base + size;
    }
    char* base;
    std::size_t size;
    std::size_t used = 0;
};
FrameArena* arena = nullptr;
bool arenaOn = false;

FrameArena::~FrameArena() {
    if (arena == this) arena = nullptr;
    std::free(base);
}

// Makes one coroutine with its frame in the arena.
template <typename Make>
auto InArena(Make&& make) {
    arenaOn = true;
    auto made = make();
    arenaOn = false;
    return made;
}

// The anchor's minimal coroutine: an empty promise, its frame padded to the tasks' size.
struct Minimal {
    struct promise_type {
        Minimal get_return_object() {
            return Minimal{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
        static void* operator new(std::size_t n) { return ::operator new(std::max(n, padTo)); }
        static void operator delete(void* p) noexcept { ::operator delete(p); }
    };
    std::coroutine_handle<promise_type> h;
};

Minimal MinimalLoop(long* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

rf::engine::Enumerator TaskLoop(long* counter) {
    for (;;) {
        ++*counter;
        co_yield nullptr;
    }
}

std::size_t TaskFrameSize() {
    long counter = 0;
    capturing = true;
    auto task = TaskLoop(&counter);
    capturing = false;
    return captured;
}

struct Sides {
    explicit Sides(int tasks)
        : frames(3 * static_cast<std::size_t>(tasks) * ((padTo + 15) / 16 * 16) + 4096),
          engine(FixedClock()) {
        arena = &frames;
        bare.reserve(static_cast<std::size_t>(tasks));
        minimal.reserve(static_cast<std::size_t>(tasks));
        for (int i = 0; i < tasks; ++i) {
            rf::Routines::Start(InArena([&] { return TaskLoop(&counter); }));
            bare.push_back(InArena([&] { return TaskLoop(&counter); }));
            minimal.push_back(InArena([&] { return MinimalLoop(&counter); }));
        }
        for (auto& c : bare) c.MoveNext();
        for (auto& c : minimal) c.h.resume();
        engine.Step();  // the tasks ran to their first yield when started; this pass lines them up
    }
    ~Sides() {
        for (auto& c : minimal) c.h.destroy();
        rf::Routines::StopRoutine();
        engine.Step();
        rf::Routines::instance = nullptr;
    }
    static rf::engine::Settings FixedClock() {
        rf::engine::Settings s;
        s.clock = rf::engine::EClockMode::Fixed;
        return s;
    }

    FrameArena frames;  // first, so it outlives every frame in it
    long counter = 0;
    rf::engine::Engine engine;
    std::vector<rf::engine::Enumerator> bare;
    std::vector<Minimal> minimal;
};

struct Figures {
    rf::bench::Spread bare, minimal;
    // The same ratios in CPU time, which a loaded machine's waits for a core do not move.
    double bareCpu = 0, minimalCpu = 0;
};

Figures Measure(int tasks, int reps) {
    Sides sides(tasks);
    const long frames = std::max<long>(RESUMES / tasks, 10);
    auto pass = [&] {
        return rf::bench::Measure([&] {
            for (long f = 0; f < frames; ++f) sides.engine.RunRoutinePass();
        });
    };
    auto bare = [&] {
        return rf::bench::Measure([&] {
            for (long f = 0; f < frames; ++f)
                for (auto& c : sides.bare) c.MoveNext();
        });
    };
    auto minimal = [&] {
        return rf::bench::Measure([&] {
            for (long f = 0; f < frames; ++f)
                for (auto& c : sides.minimal) c.h.resume();
        });
    };
    std::vector<double> vsBare, vsMinimal, vsBareCpu, vsMinimalCpu;
    std::vector<double> tPass, tBare, tMinimal;
    for (int r = 0; r < reps; ++r) {
        rf::bench::Sample p, b, m;
        switch (r % 3) {
            case 0:
                p = pass(), b = bare(), m = minimal();
                break;
            case 1:
                b = bare(), m = minimal(), p = pass();
                break;
            default:
                m = minimal(), p = pass(), b = bare();
                break;
        }
        vsBare.push_back(p.wall / b.wall);
        vsMinimal.push_back(p.wall / m.wall);
        if (b.cpu > 0 && m.cpu > 0) {
            vsBareCpu.push_back(p.cpu / b.cpu);
            vsMinimalCpu.push_back(p.cpu / m.cpu);
        }
        tPass.push_back(p.wall / static_cast<double>(frames));
        tBare.push_back(b.wall / static_cast<double>(frames));
        tMinimal.push_back(m.wall / static_cast<double>(frames));
    }
    if (rf::Routines::routineCount() != tasks) {
        std::fprintf(stderr, "routines were lost during the run\n");
        std::exit(1);
    }
    std::printf("%d tasks, %ld frames per repetition, %d repetitions (medians per frame):\n", tasks, frames,
                reps);
    std::printf("  %-40s %10.3f us\n", "Routines pass", rf::bench::Median(tPass) * 1e6);
    std::printf("  %-40s %10.3f us\n", "bare loop, task coroutines", rf::bench::Median(tBare) * 1e6);
    std::printf("  %-40s %10.3f us\n", "bare loop, padded minimal coroutines",
                rf::bench::Median(tMinimal) * 1e6);
    return {rf::bench::Summarize(vsBare), rf::bench::Summarize(vsMinimal), rf::bench::Median(vsBareCpu),
            rf::bench::Median(vsMinimalCpu)};
}

}  // namespace

void* operator new(std::size_t n) {
    if (capturing && captured == 0) captured = n;
    if (arenaOn && arena) {
        std::size_t need = (n + 15) / 16 * 16;
        if (arena->used + need > arena->size) throw std::bad_alloc();
        void* p = arena->base + arena->used;
        arena->used += need;
        return p;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (arena && arena->Holds(p)) return;
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

int main() {
    padTo = TaskFrameSize();
    std::printf("task frame %zu bytes; minimal frames padded to it\n", padTo);
    const int reps = rf::bench::Repetitions(REPETITIONS);
    struct Size {
        int tasks;
        const char* suffix;
    };
    std::vector<Size> sizes = {Size{2000, "2k"}, Size{100000, "100k"}};
    // RF_BENCH_TASKS measures one other count instead, to tell the pass's fixed cost from its per-task cost.
    std::string custom;
    if (const char* n = std::getenv("RF_BENCH_TASKS")) {
        custom = std::string(n) + "_tasks";
        sizes = {Size{std::max(1, std::atoi(n)), custom.c_str()}};
    }
    for (Size size : sizes) {
        Figures f = Measure(size.tasks, reps);
        std::string note = std::to_string(size.tasks) + " tasks " + rf::bench::LoadNote();
        rf::bench::PrintFigure(std::string("routines.step_vs_bare_coroutine_") + size.suffix, f.bare,
                               "<=", 1.5, note + rf::bench::Format(" cpu=%.3f", f.bareCpu));
        rf::bench::PrintFigure(std::string("routines.step_vs_minimal_coroutine_") + size.suffix, f.minimal,
                               "<=", 2, note + rf::bench::Format(" cpu=%.3f", f.minimalCpu));
    }
    return 0;
}
