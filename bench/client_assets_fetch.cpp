// A bundle that is not installed, fetched straight from the server: the engine's bundle request over
// https (the web client, the LZ4 chunk stream decoded in memory, the table read, every asset made),
// against libcurl fetching the same URL with a fresh handle, decoding the stream by hand into one
// buffer, parsing the table and copying each asset's bytes out. The bundle is 16 MiB of 32 byte assets
// of 512 KiB (half text-like, a quarter image-like, a quarter random), served by rfserve https on
// loopback from tmpfs where the machine has one. Each side opens its own connection inside the timed
// part, so both pay one TLS handshake.
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LoopbackHttps.h"
#include "core/assets/BundleTable.h"
#include "core/assets/BundleWriter.h"
#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
#include "engine/Engine.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/TextAsset.h"

namespace {

namespace fs = std::filesystem;
namespace bench = rf::bench;
using Bytes = std::vector<std::uint8_t>;

constexpr int REPETITIONS = 9;
constexpr int ASSETS = 32;
constexpr std::size_t ASSET_SIZE = 512u << 10;

std::uint64_t volatile sink = 0;

}  // namespace

int main(int, char** argv) {
    const fs::path bin = fs::absolute(fs::path(argv[0])).parent_path();
    bench::ScratchDir scratch("assets_fetch");
    const int reps = bench::Repetitions(REPETITIONS);

    Bytes data = bench::MakeData(ASSETS * ASSET_SIZE);
    rf::core::BundleWriter writer;
    for (int i = 0; i < ASSETS; ++i) {
        rf::core::BundleEntry e;
        e.path = "Data/d" + std::to_string(i) + ".bytes";
        e.type = rf::core::EAssetType::Bytes;
        writer.Add(e, Bytes(data.begin() + i * ASSET_SIZE, data.begin() + (i + 1) * ASSET_SIZE));
    }
    Bytes bundle = writer.Finish();
    const fs::path root = scratch.Sub("root");
    {
        std::ofstream out(root / "fetched.abpak", std::ios::binary);
        rf::core::ChunkStreamWriter lz4([&](const std::uint8_t* d, std::size_t n) {
            out.write(reinterpret_cast<const char*>(d), std::streamsize(n));
        });
        lz4.Write(bundle);
        lz4.Flush();
    }
    bench::RfserveHttps server(bin, root, scratch.Path() / "server.log");
    if (server.port == 0) {
        std::fprintf(stderr, "rfserve did not start\n");
        return 1;
    }
    const std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/fetched.abpak";
    std::printf(
        "%d byte assets of %zu bytes (%zu bytes served as %ju), rfserve https on loopback, %s, %d "
        "repetitions, pairs alternating\n",
        ASSETS, ASSET_SIZE, bundle.size(), static_cast<std::uintmax_t>(fs::file_size(root / "fetched.abpak")),
        scratch.Where(), reps);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    bool complete = true;
    auto anchor = [&] {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_CAINFO, server.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        std::string body;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &bench::CollectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        std::vector<Bytes> assets;
        auto sample = bench::Measure([&] {
            curl_easy_perform(easy);
            std::span<const std::uint8_t> stream(reinterpret_cast<const std::uint8_t*>(body.data()),
                                                 body.size());
            Bytes raw(rf::core::ChunkStreamReader::ClaimedSize(stream));
            rf::core::ChunkStreamReader reader(stream);
            std::size_t filled = 0;
            while (std::size_t n = reader.Read(raw.data() + filled, raw.size() - filled)) filled += n;
            auto table = rf::core::BundleTable::Parse(raw);
            std::uint64_t sum = 0;
            for (const auto& e : table.assets) {
                assets.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(e.offset),
                                    raw.begin() + static_cast<std::ptrdiff_t>(e.offset + e.size));
                sum += assets.back()[e.size / 2];
            }
            sink = sink + sum;
        });
        curl_easy_cleanup(easy);
        complete = complete && assets.size() == ASSETS;
        return sample;
    };
    auto product = [&] {
        rf::engine::Engine engine(bench::ClientSettings(scratch.Sub("data"), server.caFile));
        auto& store = rf::engine::AssetStore::Instance();
        std::vector<std::shared_ptr<rf::engine::Asset>> assets;
        auto sample = bench::Measure([&] {
            auto create = store.RequestBundle(url);
            while (!create->IsDone()) engine.Step();
            if (!create->assetBundle()) return;
            auto all = create->assetBundle()->LoadAllAssetsAsync();
            while (!all->IsDone()) engine.Step();
            assets = all->allAssets();
            std::uint64_t sum = 0;
            for (const auto& a : assets)
                if (auto* t = dynamic_cast<rf::engine::TextAsset*>(a.get()))
                    sum += t->bytes()[t->bytes().size() / 2];
            sink = sink + sum;
        });
        complete = complete && assets.size() == ASSETS;
        return sample;
    };
    bench::Pair pair("libcurl + decode + table + copies by hand", "bundle request over https + all assets");
    pair.Run(reps, anchor, product);
    pair.PrintTimes();
    if (!complete) {
        std::fprintf(stderr, "a side did not deliver every asset\n");
        return 1;
    }
    bench::PrintFigure("assets.https_bundle_vs_curl", pair.Speed(), ">=", 0.80,
                       std::string("(16 MiB bundle, 32 assets, loopback, ") + scratch.Where() + ")");
    return 0;
}
