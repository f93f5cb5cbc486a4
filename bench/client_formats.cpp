// Archive extraction (synchronous and through the resumable tasks) against decoding the same members
// straight to files, the resumable extraction's peak memory, and ExtensionUtil.MD5 against OpenSSL.
// Data: RF_BENCH_MB (default 256) MiB for MD5 and an archive of half that size in 32 members, half
// generated words, a quarter smooth gradients with noise, a quarter random bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "client/formats/CompressBase.h"
#include "client/formats/CompressManager.h"
#include "client/formats/ExtensionUtil.h"
#include "client/formats/ZlibFilesPack.h"
#include "core/formats/ChunkStreamReader.h"
#include "core/formats/VarInt.h"
#include "core/formats/ZPackTable.h"
#include "engine/AtomicFile.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;

constexpr int REPETITIONS = 5;
constexpr int MEMBERS = 32;

using bench::DataSize;
using bench::FigureReporter;
using bench::MakeData;

struct Fixture {
    Bytes data;     // for MD5
    Bytes archive;  // MEMBERS members cut from the first half of data
    std::filesystem::path dir;
    std::int64_t largestMember = 0;
};

Fixture& F() {
    static Fixture f = [] {
        Fixture x;
        x.data = MakeData(DataSize());
        // Members mix the kinds: each takes its share of words, gradients and noise.
        std::size_t memberSize = x.data.size() / 2 / MEMBERS;
        std::vector<rf::ZSourceData> sources(MEMBERS);
        const std::size_t quarter = x.data.size() / 4, third = x.data.size() / 4 * 3;
        for (int m = 0; m < MEMBERS; ++m) {
            auto& s = sources[static_cast<std::size_t>(m)];
            s.name = "member" + std::to_string(m);
            std::size_t words = memberSize / 2, image = memberSize / 4, noise = memberSize - words - image;
            auto at = [&](std::size_t base, std::size_t size) {
                return x.data.begin() +
                       static_cast<std::ptrdiff_t>(base + static_cast<std::size_t>(m) * size);
            };
            s.data.insert(s.data.end(), at(0, words), at(0, words) + static_cast<std::ptrdiff_t>(words));
            s.data.insert(s.data.end(), at(x.data.size() / 2, image),
                          at(x.data.size() / 2, image) + static_cast<std::ptrdiff_t>(image));
            s.data.insert(s.data.end(), at(third, noise),
                          at(third, noise) + static_cast<std::ptrdiff_t>(noise));
            (void)quarter;
        }
        x.dir = std::filesystem::temp_directory_path() / ("rf_bench_formats_" + std::to_string(::getpid()));
        std::filesystem::create_directories(x.dir);
        rf::ZlibFilesPack::GeneratePack((x.dir / "archive.zfp").string(), sources);
        x.archive = Bytes();
        std::string bytes = rf::engine::ReadFileBytes(x.dir / "archive.zfp");
        x.archive.assign(bytes.begin(), bytes.end());
        for (auto& s : sources)
            x.largestMember =
                std::max<std::int64_t>(x.largestMember, static_cast<std::int64_t>(s.cmpdata.size()));
        return x;
    }();
    return f;
}

template <typename Body>
void Timed(benchmark::State& state, std::size_t bytes, Body body) {
    for (auto _ : state) {
        double seconds = body();
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

template <typename Fn>
double Seconds(Fn fn) {
    auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::filesystem::path Out(const char* kind) {
    auto p = F().dir / kind;
    std::filesystem::create_directories(p);
    return p;
}

// Decodes every member with the bare LZ4 call straight into its file, written the way every file of
// this program is written (temporary, flushed, renamed).
void DirectToFiles(benchmark::State& state) {
    auto dir = Out("direct");
    Bytes buf(1 << 20);
    Timed(state, F().archive.size(), [&] {
        return Seconds([&] {
            auto table =
                *rf::core::ZPackTable::Parse(std::span<const std::uint8_t>(F().archive).first(10240));
            std::size_t off = static_cast<std::size_t>(table.infosSize);
            for (const auto& e : table.entries) {
                rf::engine::AtomicFileWriter file(dir / (e.name + ".abpak"));
                std::span<const std::uint8_t> s(F().archive.data() + off,
                                                static_cast<std::size_t>(e.cmpSize));
                std::size_t p = 0;
                while (p < s.size()) {
                    auto fl = rf::core::VarInt::Decode(s.subspan(p));
                    auto raw = rf::core::VarInt::Decode(s.subspan(p + fl.used));
                    std::size_t used = fl.used + raw.used, payload = raw.value;
                    if (fl.value & 1) {
                        auto c = rf::core::VarInt::Decode(s.subspan(p + used));
                        used += c.used;
                        payload = c.value;
                        LZ4_decompress_safe(reinterpret_cast<const char*>(s.data() + p + used),
                                            reinterpret_cast<char*>(buf.data()), static_cast<int>(payload),
                                            static_cast<int>(buf.size()));
                        file.Write(buf.data(), raw.value);
                    } else {
                        file.Write(s.data() + p + used, raw.value);
                    }
                    p += used + payload;
                }
                file.Commit();
                off += static_cast<std::size_t>(e.cmpSize);
            }
        });
    });
}

void SyncExtract(benchmark::State& state) {
    auto dir = Out("sync");
    Timed(state, F().archive.size(), [&] {
        return Seconds(
            [&] { rf::CompressManager::DataReadAndDeCompressTest(F().archive, dir.string() + "/"); });
    });
}

// Steps the task tree as the scheduler does, without waiting for frames between steps.
void StepToEnd(const std::shared_ptr<rf::engine::IEnumerator>& root) {
    std::vector<std::shared_ptr<rf::engine::IEnumerator>> stack;
    std::shared_ptr<rf::engine::IEnumerator> current = root;
    while (current) {
        if (!current->MoveNext()) {
            if (stack.empty()) break;
            current = stack.back();
            stack.pop_back();
            continue;
        }
        auto& v = current->Current();
        if (v.kind == rf::engine::EYield::Nested && v.nested) {
            stack.push_back(current);
            current = v.nested;
        }
    }
}

void ResumableExtract(benchmark::State& state) {
    auto dir = Out("resumable");
    rf::CompressBase::SetDefaultSavePath(dir.string());
    Timed(state, F().archive.size(), [&] {
        // The task owns its download, as the client hands it over; the copy is made and freed outside
        // the timing, as the anchor reads the archive it was given.
        auto task = rf::CompressManager::DataReadAndDecompress(F().archive).Share();
        return Seconds([&] { StepToEnd(task); });
    });
}

void Md5Util(benchmark::State& state) {
    Timed(state, F().data.size(),
          [&] { return Seconds([&] { benchmark::DoNotOptimize(rf::ExtensionUtil::MD5(F().data)); }); });
}

void Md5OpenSsl(benchmark::State& state) {
    Timed(state, F().data.size(), [&] {
        return Seconds([&] {
            unsigned char md[EVP_MAX_MD_SIZE];
            unsigned int len = 0;
            EVP_Digest(F().data.data(), F().data.size(), md, &len, EVP_md5(), nullptr);
            benchmark::DoNotOptimize(md);
        });
    });
}

long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    }
    return -1;
}

// The child: reads the archive, extracts it through the resumable tasks and prints its peak resident
// size above what it held before, in bytes.
int PeakChild(const char* archivePath, const char* dir) {
    long baseKb = StatusKb("VmRSS:");
    int fd = ::open(archivePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 3;
    Bytes archive(static_cast<std::size_t>(std::filesystem::file_size(archivePath)));
    std::size_t got = 0;
    while (got < archive.size()) {
        ssize_t n = ::read(fd, archive.data() + got, archive.size() - got);
        if (n <= 0) return 3;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    rf::CompressBase::SetDefaultSavePath(dir);
    StepToEnd(rf::CompressManager::DataReadAndDecompress(std::move(archive)).Share());
    long peakKb = StatusKb("VmHWM:");
    std::printf("%ld\n", (peakKb - baseKb) * 1024);
    return 0;
}

double PeakRatio(const char* self) {
    auto dir = Out("peak");
    std::string cmd = std::string("'") + self + "' --peak-child '" + (F().dir / "archive.zfp").string() +
                      "' '" + dir.string() + "'";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    long long peak = -1;
    if (std::fscanf(p, "%lld", &peak) != 1) peak = -1;
    if (::pclose(p) != 0 || peak < 0) return -1;
    double budget =
        static_cast<double>(F().archive.size()) + static_cast<double>(F().largestMember) + 16.0 * 1048576;
    return static_cast<double>(peak) / budget;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak-child") return PeakChild(argv[2], argv[3]);
    bench::InitializeBenchmarks(argc, argv);
    F();
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        bench::AddTimed(name, fn, REPETITIONS);
    };
    add("direct_to_files", DirectToFiles);
    add("sync_extract", SyncExtract);
    add("resumable_extract", ResumableExtract);
    add("md5_extension_util", Md5Util);
    add("md5_openssl", Md5OpenSsl);
    FigureReporter reporter(::isatty(1) != 0);
    bench::RunBenchmarks(reporter);
    auto ratio = [&](const char* anchor, const char* measured) { return reporter.Ratio(anchor, measured); };
    std::printf("formats.zpack_extract_sync_vs_direct: %.3f (goal >= 0.85)\n",
                ratio("direct_to_files", "sync_extract"));
    std::printf("formats.zpack_extract_resumable_vs_direct: %.3f (goal >= 0.85)\n",
                ratio("direct_to_files", "resumable_extract"));
    std::printf("formats.zpack_resumable_peak_vs_budget: %.3f (goal <= 1)\n", PeakRatio(argv[0]));
    std::printf("formats.md5_vs_openssl: %.3f (goal >= 0.95)\n", ratio("md5_openssl", "md5_extension_util"));
    std::error_code ec;
    std::filesystem::remove_all(F().dir, ec);
    return 0;
}
