#pragma once
// What every benchmark program shares.
//
// A figure compares a product with its anchor measured in the same run. Both are timed once in each
// repetition, in alternating order (the anchor first in even repetitions, second in odd ones), so a
// change in the machine's load touches both sides of a repetition alike; the figure is the median of
// the per-repetition ratios and its spread is their minimum and maximum. Every figure line reads
//
//     NAME: VALUE (goal REL TARGET) [MIN..MAX] NOTE
//
// and bench/run-bench collects those lines from every program.
//
// Also here: the bytes the format benchmarks run on (the same for a figure and its anchor: half
// text-like, a quarter image-like, a quarter random; RF_BENCH_MB sets the size, default 256 MiB), a
// scratch folder on tmpfs where the machine has one, and child processes timed and measured (wall
// time, CPU time, peak resident size) through wait4.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace rf::bench {

// --- sizes and data -------------------------------------------------------------------------------

inline std::size_t DataSize() {
    const char* mb = std::getenv("RF_BENCH_MB");
    std::size_t n = mb ? std::strtoull(mb, nullptr, 10) : 256;
    return std::max<std::size_t>(n, 8) << 20;
}

// RF_BENCH_REPS raises the number of repetitions (never below the program's own).
inline int Repetitions(int fallback) {
    const char* r = std::getenv("RF_BENCH_REPS");
    int n = r ? std::atoi(r) : 0;
    return std::max(n, fallback);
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

// --- timing ---------------------------------------------------------------------------------------

// One timed run: wall time and the CPU time this process (and the children it waited for) spent.
struct Sample {
    double wall = 0;
    double cpu = 0;
};

inline double ProcessCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Fn>
Sample Measure(Fn&& fn) {
    double c0 = ProcessCpuSeconds();
    auto t0 = std::chrono::steady_clock::now();
    fn();
    auto t1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), ProcessCpuSeconds() - c0};
}

template <typename Fn>
double Seconds(Fn&& fn) {
    return Measure(std::forward<Fn>(fn)).wall;
}

struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread Summarize(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

inline double Median(std::vector<double> v) {
    return Summarize(std::move(v)).median;
}

// A product and its anchor, timed side by side. Each side is a callable returning the Sample of its
// timed part (use Measure inside it, so set-up and clean-up stay outside the timing).
class Pair {
  public:
    Pair(std::string anchorName, std::string productName)
        : anchorName_(std::move(anchorName)), productName_(std::move(productName)) {}

    template <typename Anchor, typename Product>
    Pair& Run(int repetitions, Anchor&& anchor, Product&& product) {
        for (int r = 0; r < repetitions; ++r) {
            if (r % 2 == 0) {
                anchor_.push_back(anchor());
                product_.push_back(product());
            } else {
                product_.push_back(product());
                anchor_.push_back(anchor());
            }
        }
        return *this;
    }

    // The anchor's time over the product's, per repetition: above 1 when the product is faster.
    Spread Speed(bool cpu = false) const { return Ratios(cpu, false); }
    // The product's time over the anchor's, per repetition: what the product costs per anchor unit.
    Spread Cost(bool cpu = false) const { return Ratios(cpu, true); }

    // The medians of both sides, for the reader of the full output.
    void PrintTimes(const char* unit = "ms", double scale = 1e3) const {
        auto med = [](const std::vector<Sample>& s) {
            std::vector<double> w;
            for (const auto& x : s) w.push_back(x.wall);
            return Median(w);
        };
        std::printf("  %-40s %10.3f %s median wall of %zu\n", anchorName_.c_str(), med(anchor_) * scale, unit,
                    anchor_.size());
        std::printf("  %-40s %10.3f %s median wall of %zu\n", productName_.c_str(), med(product_) * scale,
                    unit, product_.size());
    }

    const std::vector<Sample>& Anchor() const { return anchor_; }
    const std::vector<Sample>& Product() const { return product_; }

  private:
    Spread Ratios(bool cpu, bool cost) const {
        std::vector<double> v;
        for (std::size_t i = 0; i < std::min(anchor_.size(), product_.size()); ++i) {
            double a = cpu ? anchor_[i].cpu : anchor_[i].wall;
            double p = cpu ? product_[i].cpu : product_[i].wall;
            if (a <= 0 || p <= 0) continue;
            v.push_back(cost ? p / a : a / p);
        }
        return Summarize(std::move(v));
    }

    std::string anchorName_, productName_;
    std::vector<Sample> anchor_, product_;
};

inline std::string Format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// "NAME: VALUE (goal REL TARGET) [MIN..MAX] NOTE", flushed at once so the line survives a crash later.
inline void PrintFigure(const std::string& name, const Spread& s, const char* rel, double target,
                        const std::string& note = "") {
    // Targets keep the places they are written with (0.90, not 0.9); whole ones have none.
    std::string goal = target == static_cast<double>(static_cast<long long>(target)) ? Format("%.0f", target)
                                                                                     : Format("%.2f", target);
    std::printf("%s: %.3f (goal %s %s) [%.3f..%.3f]%s%s\n", name.c_str(), s.median, rel, goal.c_str(), s.min,
                s.max, note.empty() ? "" : " ", note.c_str());
    std::fflush(stdout);
}

// --- places and processes -------------------------------------------------------------------------

inline bool IsTmpfs(const std::filesystem::path& p) {
    struct statfs s {};
    return ::statfs(p.c_str(), &s) == 0 && s.f_type == TMPFS_MAGIC;
}

// A fresh folder for one program's files: on tmpfs where the machine has one (so the figures measure
// the code, not the disk), else in the temporary folder. Removed when the object goes.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& tag) {
        std::filesystem::path base = std::filesystem::temp_directory_path();
        if (const char* env = std::getenv("RF_BENCH_DIR")) {
            base = env;
        } else {
            std::vector<std::filesystem::path> places = {"/dev/shm"};
            if (const char* run = std::getenv("XDG_RUNTIME_DIR")) places.emplace_back(run);
            places.push_back(base);
            for (const auto& p : places) {
                if (IsTmpfs(p) && ::access(p.c_str(), W_OK) == 0) {
                    base = p;
                    break;
                }
            }
        }
        path_ = base / ("rf_bench_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        tmpfs_ = IsTmpfs(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    bool OnTmpfs() const { return tmpfs_; }
    // The word a figure's note carries about where its files were.
    const char* Where() const { return tmpfs_ ? "tmpfs" : "disk"; }
    // A sub-folder, created (and emptied) on the way.
    std::filesystem::path Sub(const std::string& name) const {
        auto p = path_ / name;
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
        std::filesystem::create_directories(p);
        return p;
    }

  private:
    std::filesystem::path path_;
    bool tmpfs_ = false;
};

struct ChildRun {
    int status = -1;         // exit status, or -1 when it did not exit normally
    Sample time;             // wall time seen by the parent, CPU time of the child
    std::uint64_t peak = 0;  // peak resident size of the child, in bytes
};

// Runs argv as a child with its standard output sent to /dev/null (or to stdoutPath) and waits for it.
inline ChildRun RunChild(const std::vector<std::string>& argv, const std::string& stdoutPath = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ChildRun run;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.time.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.time.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peak = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The peak resident size of a child measured from a small process of its own. A child started by a
// large process inherits that process's size into its peak (Linux counts the old address space when
// the child calls exec), so the child is started by a fresh copy of this program, which stays small,
// and that copy reports what wait4 said. Programs that use this call HandleMeasuredChild first.
inline constexpr const char* MEASURED_CHILD_FLAG = "--rf-bench-measured-child";

inline ChildRun RunMeasuredChild(const std::vector<std::string>& argv, const std::filesystem::path& scratch) {
    std::vector<std::string> middle = {"/proc/self/exe", MEASURED_CHILD_FLAG};
    middle.insert(middle.end(), argv.begin(), argv.end());
    auto report = scratch / ("measured_child_" + std::to_string(::getpid()));
    ChildRun outer = RunChild(middle, report.string());
    ChildRun run;
    if (FILE* f = std::fopen(report.c_str(), "r")) {
        unsigned long long peak = 0;
        double cpu = 0;
        if (std::fscanf(f, "%d %llu %lf", &run.status, &peak, &cpu) == 3) {
            run.peak = peak;
            run.time = {outer.time.wall, cpu};
        }
        std::fclose(f);
    }
    std::filesystem::remove(report);
    return run;
}

// In the copy started by RunMeasuredChild: runs the child and reports; returns true with the exit
// code to end with. Elsewhere returns false.
inline bool HandleMeasuredChild(int argc, char** argv, int& exitCode) {
    if (argc < 3 || std::string(argv[1]) != MEASURED_CHILD_FLAG) return false;
    ChildRun run = RunChild(std::vector<std::string>(argv + 2, argv + argc));
    std::printf("%d %llu %.6f\n", run.status, static_cast<unsigned long long>(run.peak), run.time.cpu);
    exitCode = 0;
    return true;
}

// The folder of the running program (the build's bin/), where the other programs are.
inline std::filesystem::path BinDir() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(".") : self.parent_path();
}

// The current load, for the note of figures the machine's state could move.
inline std::string LoadNote() {
    double load[1] = {0};
    if (::getloadavg(load, 1) != 1) return "";
    return Format("load=%.1f", load[0]);
}

}  // namespace rf::bench
