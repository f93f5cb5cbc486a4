#pragma once
// What the format benchmarks share: the bytes they run on, the same for a figure and its anchor (half
// text-like, a quarter image-like, a quarter random; RF_BENCH_MB sets the size, default 256 MiB), and
// the reporter that keeps every repetition's time for the figures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rf::bench {

inline std::size_t DataSize() {
    const char* mb = std::getenv("RF_BENCH_MB");
    std::size_t n = mb ? std::strtoull(mb, nullptr, 10) : 256;
    return std::max<std::size_t>(n, 8) << 20;
}

struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint64_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// Text-like: words of random letters from a vocabulary of 8192, drawn with a skew towards the
// front as real text is; image-like: smooth gradients with a little noise; then random bytes.
inline std::vector<std::uint8_t> MakeData(std::size_t n) {
    Rng rng;
    std::vector<std::string> vocab(8192);
    for (auto& w : vocab) {
        std::size_t len = 2 + rng.Next() % 9;
        for (std::size_t k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng.Next() % 26));
    }
    std::vector<std::uint8_t> d(n);
    std::size_t text = n / 2, image = n / 4;
    std::size_t i = 0;
    while (i < text) {
        std::uint64_t a = rng.Next() % 8192, b = rng.Next() % 8192;
        std::string word = vocab[(a * b) >> 13];
        word += rng.Next() % 12 ? " " : ".\n";
        for (char c : word) {
            if (i == text) break;
            d[i++] = static_cast<std::uint8_t>(c);
        }
    }
    for (std::size_t k = 0; k < image; ++k, ++i) {
        std::size_t x = k % 1024, y = k / 1024;
        d[i] = static_cast<std::uint8_t>((x / 4 + y / 8) + (rng.Next() % 5));
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v = rng.Next();
        std::memcpy(&d[i], &v, 8);
    }
    for (; i < n; ++i) d[i] = static_cast<std::uint8_t>(rng.Next());
    return d;
}

// Keeps Google Benchmark's own console output and collects each repetition's time for the figures.
class FigureReporter : public benchmark::ConsoleReporter {
  public:
    explicit FigureReporter(bool color) : ConsoleReporter(color ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                times[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) {
        auto v = times[name];
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    // The anchor's median time over the measured one's: above 1 when the measured one is faster.
    double Ratio(const std::string& anchor, const std::string& measured) {
        double m = Median(measured);
        return m > 0 ? Median(anchor) / m : 0.0;
    }
    std::map<std::string, std::vector<double>> times;
};

// Google Benchmark's set-up with our defaults first, so that flags given on the command line win.
// Colours only on a terminal, so the figure lines start clean when a tool reads the output.
inline void InitializeBenchmarks(int argc, char** argv) {
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string color = std::string("--benchmark_color=") + (::isatty(1) ? "true" : "false");
    std::vector<char*> args = {argv[0], interleave.data(), color.data()};
    args.insert(args.end(), argv + 1, argv + argc);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
}

// One timed case: one iteration per repetition, timed by the case itself, in milliseconds.
inline void AddTimed(const char* name, void (*fn)(benchmark::State&), int repetitions) {
    benchmark::RegisterBenchmark(name, fn)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Runs every registered case and hands back their times.
inline void RunBenchmarks(FigureReporter& reporter) {
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace rf::bench
