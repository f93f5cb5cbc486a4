// Archive extraction (synchronous and through the resumable tasks) against decoding the same members
// straight to files in the same folder, in alternating pairs; the in-memory decompression against
// decoding into a vector sized up front; the resumable extraction's peak memory in a child process.
// Files go to tmpfs where the machine has one (the line's note says where), so the figures measure the
// code and not the disk. Data: an archive of RF_BENCH_MB / 2 (default 128) MiB in 32 members, half
// generated words, a quarter smooth gradients with noise, a quarter random bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lz4.h>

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
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "client/formats/CompressBase.h"
#include "client/formats/CompressManager.h"

#include "client/formats/ZlibFilesPack.h"
#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/VarInt.h"
#include "core/formats/ZPackTable.h"
#include "engine/AtomicFile.h"
#include "engine/Engine.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;

// Each side takes a fraction of a second: enough repetitions that a busy machine moves the median little.
constexpr int REPETITIONS = 15;
constexpr int PEAK_RUNS = 3;
constexpr int MEMBERS = 32;

using bench::DataSize;
using bench::MakeData;

struct Fixture {
    Bytes data;
    Bytes archive;  // MEMBERS members cut from data
    Bytes stream;   // the first half of data as one chunk stream
    std::unique_ptr<bench::ScratchDir> scratch;
    std::filesystem::path dir;
    std::int64_t largestMember = 0;  // raw size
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
        x.scratch = std::make_unique<bench::ScratchDir>("client_formats");
        x.dir = x.scratch->Path();
        rf::ZlibFilesPack::GeneratePack((x.dir / "archive.zfp").string(), sources);
        x.archive = Bytes();
        std::string bytes = rf::engine::ReadFileBytes(x.dir / "archive.zfp");
        x.archive.assign(bytes.begin(), bytes.end());
        for (auto& s : sources)
            x.largestMember =
                std::max<std::int64_t>(x.largestMember, static_cast<std::int64_t>(s.data.size()));
        rf::core::ChunkStreamWriter w(
            [&x](const std::uint8_t* d, std::size_t n) { x.stream.insert(x.stream.end(), d, d + n); });
        w.Write(std::span<const std::uint8_t>(x.data).first(x.data.size() / 2));
        w.Flush();
        return x;
    }();
    return f;
}

std::filesystem::path Out(const char* kind) {
    auto p = F().dir / kind;
    std::filesystem::create_directories(p);
    return p;
}

// Decodes every member with the bare LZ4 call straight into its file, written the way every file of
// this program is written (temporary, flushed, renamed).
void DirectToFiles(const std::filesystem::path& dir, Bytes& buf) {
    auto table = *rf::core::ZPackTable::Parse(std::span<const std::uint8_t>(F().archive).first(10240));
    std::size_t off = static_cast<std::size_t>(table.infosSize);
    for (const auto& e : table.entries) {
        rf::engine::AtomicFileWriter file(dir / (e.name + ".abpak"));
        std::span<const std::uint8_t> s(F().archive.data() + off, static_cast<std::size_t>(e.cmpSize));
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
}

// The in-memory decompression's anchor: the size known, the vector made at that size, every block
// decoded by the bare call straight into its place.
Bytes PresizedDecode(std::size_t total) {
    Bytes out(total);
    std::span<const std::uint8_t> s(F().stream);
    std::size_t p = 0, at = 0;
    while (p < s.size()) {
        auto fl = rf::core::VarInt::Decode(s.subspan(p));
        auto raw = rf::core::VarInt::Decode(s.subspan(p + fl.used));
        std::size_t used = fl.used + raw.used, payload = raw.value;
        if (fl.value & 1) {
            auto c = rf::core::VarInt::Decode(s.subspan(p + used));
            used += c.used;
            payload = c.value;
            LZ4_decompress_safe(reinterpret_cast<const char*>(s.data() + p + used),
                                reinterpret_cast<char*>(out.data() + at), static_cast<int>(payload),
                                static_cast<int>(raw.value));
        } else {
            std::memcpy(out.data() + at, s.data() + p + used, raw.value);
        }
        at += raw.value;
        p += used + payload;
    }
    return out;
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
    rf::engine::Engine engine;  // the codec and its save folder belong to a run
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

// Peak over budget (the archive, its largest member's raw size and 16 MiB), one child run each.
bench::Spread PeakRatio(const char* self) {
    auto dir = Out("peak");
    double budget =
        static_cast<double>(F().archive.size()) + static_cast<double>(F().largestMember) + 16.0 * 1048576;
    std::vector<double> ratios;
    for (int r = 0; r < PEAK_RUNS; ++r) {
        std::string cmd = std::string("'") + self + "' --peak-child '" + (F().dir / "archive.zfp").string() +
                          "' '" + dir.string() + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return {-1, -1, -1};
        long long peak = -1;
        if (std::fscanf(p, "%lld", &peak) != 1) peak = -1;
        if (::pclose(p) != 0 || peak < 0) return {-1, -1, -1};
        ratios.push_back(static_cast<double>(peak) / budget);
    }
    return bench::Summarize(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--peak-child") return PeakChild(argv[2], argv[3]);
    using bench::Measure;
    const int reps = bench::Repetitions(REPETITIONS);
    rf::engine::Engine engine;  // the codec and its save folder belong to a run
    F();
    const auto& where = *F().scratch;
    std::printf("archive of %.0f MiB in %d members in %s, %d repetitions, pairs alternating\n",
                static_cast<double>(F().archive.size()) / 1048576.0, MEMBERS, where.Path().c_str(), reps);
    Bytes buf(1 << 20);
    auto direct = [&] {
        auto dir = Out("direct");
        return Measure([&] { DirectToFiles(dir, buf); });
    };

    bench::Pair sync("bare LZ4 to files", "DataReadAndDeCompressTest");
    sync.Run(reps, direct, [&] {
        auto dir = Out("sync");
        return Measure(
            [&] { rf::CompressManager::DataReadAndDeCompressTest(F().archive, dir.string() + "/"); });
    });
    sync.PrintTimes();

    bench::Pair resumable("bare LZ4 to files", "DataReadAndDecompress stepped");
    resumable.Run(reps, direct, [&] {
        auto dir = Out("resumable");
        rf::CompressBase::SetDefaultSavePath(dir.string());
        // The task owns its download, as the client hands it over; the copy is made and freed outside
        // the timing, as the anchor reads the archive it was given.
        auto task = rf::CompressManager::DataReadAndDecompress(F().archive).Share();
        return Measure([&] { StepToEnd(task); });
    });
    resumable.PrintTimes();

    const std::size_t total = F().data.size() / 2;
    bench::Pair memory("bare LZ4 into a presized vector", "LZ4Compress::Decompress(bytes)");
    memory.Run(
        reps, [&] { return Measure([&] { benchmark::DoNotOptimize(PresizedDecode(total).data()); }); },
        [&] {
            return Measure(
                [&] { benchmark::DoNotOptimize(rf::CompressManager::Decompress(F().stream).data()); });
        });
    memory.PrintTimes();

    auto note = [&](const bench::Pair& p) {
        return std::string(where.Where()) + bench::Format(" cpu=%.3f", p.Speed(true).median);
    };
    bench::PrintFigure("formats.zpack_extract_sync_vs_direct", sync.Speed(), ">=", 0.90, note(sync));
    bench::PrintFigure("formats.zpack_extract_resumable_vs_direct", resumable.Speed(), ">=", 0.90,
                       note(resumable));
    bench::PrintFigure("formats.decompress_in_memory_vs_presized", memory.Speed(), ">=", 0.90,
                       bench::Format("%.0fMiB in memory", static_cast<double>(total) / 1048576.0));
    bench::PrintFigure("formats.client_unpack_peak_vs_budget", PeakRatio(argv[0]), "<=", 1,
                       "child process, archive read whole");
    return 0;
}
