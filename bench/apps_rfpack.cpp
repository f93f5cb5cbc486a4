// rfpack as its users run it, in child processes on files on tmpfs (where the machine has one):
//   - `rfpack md5 FILE` against `openssl dgst -md5 FILE` on the same file, read once before timing;
//   - `rfpack lz4 pack` on every core against `rfpack lz4 pack -j 1`, the speed-up in the same run;
//   - `rfpack server-tree` on every core against `-j 1` on a tree of image members of 192 KiB each,
//     smaller than one chunk, so the speed-up comes from spreading the members over the cores;
//   - the peak resident size of `rfpack zpack extract` and `rfpack lz4 unpack` against their budgets
//     (the largest member's raw size plus 16 MiB; 16 MiB plus one chunk), from wait4.
// Data: RF_BENCH_MB (default 256) MiB, half generated words, a quarter smooth gradients with noise, a
// quarter random bytes; the archive holds its first half in 8 members.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/ParallelChunkWriter.h"
#include "core/formats/ZPackWriter.h"
#include "engine/AtomicFile.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;

constexpr int REPETITIONS = 7;
constexpr int MD5_REPETITIONS = 11;
constexpr int PEAK_RUNS = 3;
constexpr int MEMBERS = 8;
constexpr std::size_t TREE_MEMBER = 192 * 1024;
constexpr double MIB = 1048576.0;

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    engine::WriteFileAtomic(path, bytes);
}

// Reads the file once, so both sides start with it in memory.
void Touch(const std::filesystem::path& path) {
    benchmark::DoNotOptimize(engine::ReadFileBytes(path).size());
}

bench::Sample Child(const std::vector<std::string>& argv) {
    auto run = bench::RunChild(argv);
    if (run.status != 0) {
        std::fprintf(stderr, "apps_rfpack: %s exited with %d\n", argv[0].c_str(), run.status);
        std::exit(1);
    }
    return run.time;
}

bench::Spread Peaks(const std::vector<std::string>& argv, double budget,
                    const std::filesystem::path& scratch) {
    std::vector<double> ratios;
    for (int r = 0; r < PEAK_RUNS; ++r) {
        auto run = bench::RunMeasuredChild(argv, scratch);
        if (run.status != 0) return {-1, -1, -1};
        ratios.push_back(static_cast<double>(run.peak) / budget);
    }
    return bench::Summarize(ratios);
}

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; bench::HandleMeasuredChild(argc, argv, code)) return code;
    const int reps = bench::Repetitions(REPETITIONS);
    bench::ScratchDir scratch("apps_rfpack");
    const auto dir = scratch.Path();
    const std::string rfpack = (bench::BinDir() / "rfpack").string();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());

    Bytes data = bench::MakeData(bench::DataSize());
    const auto input = dir / "data.bin";
    WriteFile(input, data);
    const double mib = static_cast<double>(data.size()) / MIB;

    // The archive: the first half of the data in 8 members, compressed here on every core.
    std::size_t memberSize = data.size() / 2 / MEMBERS;
    core::ZPackWriter archive;
    for (int m = 0; m < MEMBERS; ++m) {
        Bytes compressed;
        core::ParallelChunkWriter w(
            [&](const std::uint8_t* d, std::size_t n) { compressed.insert(compressed.end(), d, d + n); });
        w.Write(std::span<const std::uint8_t>(data).subspan(static_cast<std::size_t>(m) * memberSize,
                                                            memberSize));
        w.Flush();
        archive.AddCompressed("member" + std::to_string(m), std::move(compressed),
                              static_cast<std::int64_t>(memberSize));
    }
    {
        engine::AtomicFileWriter file(dir / "archive.zfp");
        archive.Finish([&](const std::uint8_t* d, std::size_t n) { file.Write(d, n); });
        file.Commit();
    }
    // The server tree's content: the first quarter of the data as image members.
    const auto content = scratch.Sub("content");
    std::filesystem::create_directories(content / "img");
    const std::string manifest = "version = \"b1\"\n[[images]]\nlist = \"Img\"\ndir = \"img\"\n";
    WriteFile(content / "server.toml",
              std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()));
    const std::size_t treeMembers = std::max<std::size_t>(1, data.size() / 4 / TREE_MEMBER);
    for (std::size_t m = 0; m < treeMembers; ++m) {
        char name[32];
        std::snprintf(name, sizeof name, "m%05zu.jma", m);
        WriteFile(content / "img" / name,
                  std::span<const std::uint8_t>(data).subspan(m * TREE_MEMBER, TREE_MEMBER));
    }
    data = Bytes();
    std::printf("%.0f MiB in %s (%s), %u cores, %d repetitions, pairs alternating\n", mib, dir.c_str(),
                scratch.Where(), cores, reps);

    Touch(input);
    bench::Pair md5("openssl dgst -md5", "rfpack md5");
    md5.Run(
        bench::Repetitions(MD5_REPETITIONS),
        [&] {
            return Child({"openssl", "dgst", "-md5", input.string()});
        },
        [&] {
            return Child({rfpack, "md5", input.string()});
        });
    md5.PrintTimes();

    const auto packed = dir / "data.lz4";
    bench::Pair pack("rfpack lz4 pack -j 1", "rfpack lz4 pack (every core)");
    pack.Run(
        reps,
        [&] {
            return Child({rfpack, "lz4", "pack", "-j", "1", input.string(), (dir / "one.lz4").string()});
        },
        [&] {
            return Child({rfpack, "lz4", "pack", input.string(), packed.string()});
        });
    pack.PrintTimes();
    const bool same = engine::ReadFileBytes(dir / "one.lz4") == engine::ReadFileBytes(packed);

    bench::Pair tree("rfpack server-tree -j 1", "rfpack server-tree (every core)");
    tree.Run(
        reps,
        [&] {
            return Child({rfpack, "server-tree", "-j", "1", content.string(), scratch.Sub("tree1").string()});
        },
        [&] {
            return Child({rfpack, "server-tree", content.string(), scratch.Sub("treeN").string()});
        });
    tree.PrintTimes();
    const auto treeMember = [&](const char* out) {
        return engine::ReadFileBytes(dir / out / "kvr/b1/ResourcesPacked/Img/m00000.jma.lz4") +
               engine::ReadFileBytes(dir / out / "kvr/b1/ResourcesPacked/Img.dat");
    };
    const bool treeSame = treeMember("tree1") == treeMember("treeN");
    std::filesystem::remove(input);

    const double extractBudget = static_cast<double>(memberSize) + 16 * MIB;
    auto extractPeak =
        Peaks({rfpack, "zpack", "extract", (dir / "archive.zfp").string(), scratch.Sub("extract").string()},
              extractBudget, dir);
    const double unpackBudget = 16 * MIB + static_cast<double>(core::ChunkStreamWriter::DEFAULT_BLOCK_SIZE);
    auto unpackPeak =
        Peaks({rfpack, "lz4", "unpack", packed.string(), (dir / "unpacked.bin").string()}, unpackBudget, dir);

    const double target = 0.7 * std::min(cores, 8u);
    bench::PrintFigure("formats.md5_file_vs_openssl_dgst", md5.Speed(), ">=", 0.95,
                       bench::Format("%.0fMiB ", mib) + scratch.Where() +
                           bench::Format(" cpu=%.3f", md5.Speed(true).median));
    bench::PrintFigure("formats.lz4_pack_parallel_speedup", pack.Speed(), ">=", target,
                       bench::Format("%.0fMiB ", mib) + scratch.Where() + " cores=" + std::to_string(cores) +
                           (same ? " same bytes" : " OUTPUT DIFFERS"));
    bench::PrintFigure("formats.server_tree_parallel_speedup", tree.Speed(), ">=", target,
                       bench::Format("%.0f members of 192KiB ", static_cast<double>(treeMembers)) +
                           scratch.Where() + " cores=" + std::to_string(cores) +
                           (treeSame ? " same bytes" : " OUTPUT DIFFERS"));
    bench::PrintFigure("formats.rfpack_extract_peak_vs_budget", extractPeak, "<=", 1,
                       bench::Format("largest member %.0fMiB", static_cast<double>(memberSize) / MIB));
    bench::PrintFigure("formats.rfpack_unpack_peak_vs_budget", unpackPeak, "<=", 1,
                       bench::Format("%.0fMiB stream", mib));
    return same && treeSame ? 0 : 1;
}
