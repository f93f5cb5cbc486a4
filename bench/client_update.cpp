// The script and data updates against rfserve on loopback, against libcurl fetching the same URLs one
// after another with one reused handle, writing each body to a file and taking its MD5. Both write to
// a scratch folder on tmpfs; the client's frames are unpaced.
//
// Beside it, the peak resident size of an image-pack update of 200 MiB in 20 members, measured in a
// child process against the budget of three times the largest member plus 32 MiB.
#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LoopbackHttps.h"
#include "client/bridge/Routines.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSPackedLoad.h"
#include "core/formats/Md5Text.h"
#include "engine/Engine.h"
#include "engine/WebClient.h"

namespace {

namespace fs = std::filesystem;
using rf::MvResourceManager;
namespace bench = rf::bench;

// With FILE_SIZE these give (2000 + 500) * 4096 = 10,240,000 bytes of content, which main makes as
// one buffer and cuts into files.
constexpr int SCRIPTS = 2000;
constexpr int DATA_FILES = 500;
constexpr std::size_t FILE_SIZE = 4096;
constexpr int REPETITIONS = 5;
constexpr int IMAGE_MEMBERS = 20;
// 10,485,760 bytes. ImageChild compares installed file sizes with it and ImagePeak derives the
// budget from it, so the generator and both checks stay in step.
constexpr std::size_t IMAGE_MEMBER_SIZE = 10u << 20;
constexpr int IMAGE_REPETITIONS = 3;

// Hashes the bytes in place through a span over the string's storage; the anchor calls it inside
// its timed loop.
std::string Md5(const std::string& bytes) {
    return rf::core::Md5Text::Of(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The child of the memory figure: one image-pack update of the list "Big.dat" into DATA, then exit 0
// when every member was installed.
int ImageChild(const std::string& host, const std::string& caFile, const std::string& data) {
    rf::engine::Engine engine(bench::ClientSettings(data, caFile));
    MvResourceManager::downloadHost = host;
    MvResourceManager::resourceVersion = "bench";
    // The list name has to match the "Big" list that ImagePeak writes into server.toml, and the
    // version above has to match its "bench".
    MvResourceManager::UpdateImagePack(false, {"Big.dat"});
    rf::RMSPackedLoad& queue = rf::RMSPackedLoad::Instance();
    // The frame cap keeps a stalled update from looping forever: when it runs out, the file count
    // below decides the exit status.
    for (long frame = 0; frame < 10000000; ++frame) {
        // The done flag alone does not end the loop; both queue totals must have come back to zero
        // as well.
        if (MvResourceManager::checkImageDone() && queue.totalDownloadSize == 0 &&
            queue.totalDecompressCount == 0)
            break;
        // Tested after the completion check, so an update that has finished leaves the loop
        // whatever its state. Before that, a state other than Normal ends the child with status 2.
        if (MvResourceManager::state() != MvResourceManager::EState::Normal) return 2;
        engine.Step();
        engine.Web().Wait(0.001);
    }
    // Counts files by exact size as well as extension, so a truncated member is not taken for an
    // installed one and the child exits with 3.
    int installed = 0;
    for (auto& entry : fs::directory_iterator(fs::path(data) / "Big"))
        installed += entry.path().extension() == ".bin" &&
                     fs::file_size(entry.path()) == static_cast<std::uintmax_t>(IMAGE_MEMBER_SIZE);
    return installed == IMAGE_MEMBERS ? 0 : 3;
}

// Peak resident size of the image-pack update against its budget, one child per repetition.
bool ImagePeak(const fs::path& bin, bench::ScratchDir& scratch, int reps) {
    const fs::path content = scratch.Sub("image_content");
    bench::Rng rng;
    std::vector<std::uint8_t> member(IMAGE_MEMBER_SIZE);
    // One buffer is refilled for each member while the generator runs on, so the parent holds 10
    // MiB of member data rather than 200.
    for (int i = 0; i < IMAGE_MEMBERS; ++i) {
        // Random bytes: the ".lz4" files are as large as the members, the hardest case for memory.
        for (std::size_t k = 0; k + 8 <= member.size(); k += 8) {
            // Eight bytes per draw; the member size is a multiple of 8, so the loop leaves no tail
            // unfilled.
            std::uint64_t v = rng.Next();
            std::memcpy(&member[k], &v, 8);
        }
        fs::path p = content / "big" / ("m" + std::to_string(i) + ".bin");
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete before
        // rfpack reads it.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(member.data()), static_cast<std::streamsize>(member.size()));
    }
    std::ofstream(content / "server.toml")
        << "version = \"bench\"\napp_versions = [\"1.5\"]\n[[images]]\nlist = \"Big\"\ndir = \"big\"\n";
    const fs::path tree = scratch.Sub("image_tree");
    if (bench::RunChild({(bin / "rfpack").string(), "server-tree", content.string(), tree.string()}).status !=
        0) {
        std::fprintf(stderr, "rfpack server-tree failed for the image pack\n");
        return false;
    }
    // The packed tree is all the server needs, so the 200 MiB of source members are dropped before
    // the children run.
    fs::remove_all(content);
    bench::RfserveHttps server(bin, tree, scratch.Path() / "image_server.log");
    if (server.port <= 0) return false;
    // 3 * 10 MiB + 32 MiB = 62 MiB, or 65,011,712 bytes.
    const double budget = 3.0 * static_cast<double>(IMAGE_MEMBER_SIZE) + 32.0 * (1 << 20);
    std::printf(
        "image pack of %d members of %zu MiB from rfserve on loopback into %s (%s), %d repetitions, "
        "budget %.0f MiB\n",
        IMAGE_MEMBERS, IMAGE_MEMBER_SIZE >> 20, scratch.Path().c_str(), scratch.Where(), reps,
        budget / (1 << 20));
    std::vector<double> ratios;
    for (int r = 0; r < reps; ++r) {
        fs::path data = scratch.Sub("image_data");
        // Runs this same program again in its image-child mode, so the peak belongs to a process
        // that did none of the parent's generating or curl work. The arguments after the flag must
        // keep the order host, CA file, data folder, which main passes on by position.
        bench::ChildRun run = bench::RunMeasuredChild(
            {(bin / "bench_client_update").string(), "--image-child",
             "127.0.0.1:" + std::to_string(server.port), server.caFile, data.string()},
            scratch.Path());
        if (run.status != 0) {
            std::fprintf(stderr, "the image-pack update failed (status %d)\n", run.status);
            return false;
        }
        std::printf("  peak %.1f MiB in %.2f s\n", static_cast<double>(run.peak) / (1 << 20), run.time.wall);
        // A peak of 31 MiB would give 31 / 62 = 0.5; the goal is met up to 1.
        ratios.push_back(static_cast<double>(run.peak) / budget);
        // Removed after each run so that the next child does not find members already installed.
        fs::remove_all(data);
    }
    bench::PrintFigure("update.image_pack_peak_vs_budget", bench::Summarize(ratios), "<=", 1,
                       std::string("(peak resident size over 3 x largest member + 32 MiB, 200 MiB in 20 "
                                   "members, child process, ") +
                           scratch.Where() + ", loopback)");
    // True means that the figure was measured, not that it met its goal.
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int childExit = 0;
    // Child modes are handled before anything else, so a child builds no content and starts no
    // server of its own.
    if (bench::HandleMeasuredChild(argc, argv, childExit)) return childExit;
    if (argc == 5 && std::string(argv[1]) == "--image-child") return ImageChild(argv[2], argv[3], argv[4]);
    const fs::path bin = fs::absolute(fs::path(argv[0])).parent_path();
    bench::ScratchDir scratch("update");
    const int reps = bench::Repetitions(REPETITIONS);

    // The content: 2,000 scripts and a data list of 500 files of 4 KiB each.
    const fs::path content = scratch.Sub("content");
    std::vector<std::uint8_t> bytes = bench::MakeData((SCRIPTS + DATA_FILES) * FILE_SIZE);
    // Copies out the i-th 4 KiB piece. Scripts take pieces 0 to 1999 and data files 2000 to 2499,
    // so data file 0 starts at byte 8,192,000 and no two files share a piece.
    auto slice = [&](int i) {
        return std::string(reinterpret_cast<const char*>(bytes.data()) + i * FILE_SIZE, FILE_SIZE);
    };
    // Spreads the scripts over 20 folders of 100; script 37, for example, becomes m17/s37.lua.
    for (int i = 0; i < SCRIPTS; ++i) {
        fs::path p =
            content / "scripts" / "Lua" / ("m" + std::to_string(i % 20)) / ("s" + std::to_string(i) + ".lua");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << slice(i);
    }
    for (int i = 0; i < DATA_FILES; ++i) {
        fs::path p = content / "data" / ("d" + std::to_string(i) + ".txt");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << slice(SCRIPTS + i);
    }
    std::ofstream(content / "server.toml")
        << "version = \"bench\"\napp_versions = [\"1.5\"]\n[scripts]\ndir = "
           "\"scripts\"\n[[data]]\nlist = \"Data\"\ndir = \"data\"\n";
    const fs::path tree = scratch.Sub("tree");
    if (bench::RunChild({(bin / "rfpack").string(), "server-tree", content.string(), tree.string()}).status !=
        0) {
        std::fprintf(stderr, "rfpack server-tree failed\n");
        return 1;
    }
    bench::RfserveHttps server(bin, tree, scratch.Path() / "server.log");
    if (server.port <= 0) {
        std::fprintf(stderr, "rfserve did not start\n");
        return 1;
    }
    const std::string host = "127.0.0.1:" + std::to_string(server.port);
    const std::string base = "https://" + host + "/kvr/bench/";

    // The URLs the update asks for, in its order.
    std::vector<std::pair<std::string, std::string>> fetches;  // URL, local name ("" for a list)
    {
        // The URLs come from the lists rfpack wrote, so the anchor fetches the names the server
        // really offers. The name is the text before the first '|', or the whole line if there is
        // none.
        std::ifstream scripts(tree / "kvr/bench/LuaScripts/LuaScripts.dat");
        fetches.emplace_back(base + "LuaScripts/LuaScripts.dat", "");
        for (std::string line; std::getline(scripts, line);) {
            std::string name = line.substr(0, line.find('|'));
            fetches.emplace_back(base + "LuaScripts/" + name, name);
        }
        std::ifstream data(tree / "kvr/bench/ResourcesPacked/Data.dat");
        fetches.emplace_back(base + "ResourcesPacked/Data.dat", "");
        for (std::string line; std::getline(data, line);) {
            std::string name = line.substr(0, line.find('|'));
            fetches.emplace_back(base + "ResourcesPacked/" + name, name);
        }
    }
    std::printf(
        "%d scripts and %d data files of %zu bytes from rfserve on loopback into %s (%s), %d "
        "repetitions, pairs alternating\n",
        SCRIPTS, DATA_FILES, FILE_SIZE, scratch.Path().c_str(), scratch.Where(), reps);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    int round = 0;
    // The handle is made and cleaned up outside the timed part, which covers the transfers, folder
    // creation, file writes and hashing. It reads round without advancing it; a repeated folder
    // name does no harm, as the folder is deleted before returning.
    auto anchor = [&] {
        fs::path dir = scratch.Sub("anchor" + std::to_string(round));
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_CAINFO, server.caFile.c_str());
        std::string body;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::CollectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        auto sample = bench::Measure([&] {
            for (const auto& [url, name] : fetches) {
                // Emptied before each transfer, so that a file and its hash cover one response.
                body.clear();
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_perform(easy);
                // Lists are fetched for their cost on the wire but neither written nor hashed.
                if (name.empty()) continue;
                fs::path p = dir / name;
                fs::create_directories(p.parent_path());
                std::ofstream(p, std::ios::binary) << body;
                // The volatile store gives the hash a use, so the work stays in the timing.
                volatile std::size_t sink = Md5(body).size();
                (void)sink;
            }
        });
        curl_easy_cleanup(easy);
        fs::remove_all(dir);
        return sample;
    };
    bool complete = true;
    // Each run gets a new folder and a new engine, both set up before timing starts, so no run
    // finds an earlier one's files. The scripts must finish before the data update is started, the
    // same order as in fetches.
    auto product = [&] {
        fs::path dir = scratch.Sub("client" + std::to_string(round++));
        rf::engine::Engine engine(bench::ClientSettings(dir, server.caFile));
        MvResourceManager::downloadHost = host;
        MvResourceManager::resourceVersion = "bench";
        auto sample = bench::Measure([&] {
            MvResourceManager::UpdateLuaScripts();
            while (!MvResourceManager::luaInitialized()) engine.Step();
            MvResourceManager::UpdateDataPacked(false, {"Data.dat"});
            while (!MvResourceManager::dataDownloadDone()) engine.Step();
        });
        // Stays false once one run falls short. The expected counts are 2,001 for scripts and 500
        // for data, read after the timing has ended.
        complete = complete && MvResourceManager::luaScriptsCount() == SCRIPTS + 1 &&
                   MvResourceManager::dataPackedCount() == DATA_FILES;
        return sample;
    };
    bench::Pair pair("libcurl, one handle, file and MD5 each", "UpdateLuaScripts + UpdateDataPacked");
    pair.Run(reps, anchor, product);
    pair.PrintTimes();
    // Checked before the figure is printed, since a run that skipped files would look faster than
    // it is.
    if (!complete) {
        std::fprintf(stderr, "the update did not install every file\n");
        return 1;
    }
    // Lower is better: 3 s against an anchor of 2 s gives 1.5, just within the goal.
    bench::PrintFigure("update.scripts_and_data_vs_curl", pair.Cost(), "<=", 1.5,
                       std::string("(time over the anchor's, ") + scratch.Where() + ", loopback)");
    return ImagePeak(bin, scratch, bench::Repetitions(IMAGE_REPETITIONS)) ? 0 : 1;
}
