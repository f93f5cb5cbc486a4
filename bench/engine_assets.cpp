// Loading an installed bundle and every asset in it, against reading the file and copying each asset's
// bytes out by hand with the offsets of its table. The bundle is 64 MiB: 32 raw RGBA32 textures of
// 512x512 and 64 byte assets of 512 KiB, on tmpfs where the machine has one (so the figure measures the
// code, not the disk). Both sides end holding one buffer per asset and touch a byte of each.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "core/assets/BundleTable.h"
#include "core/assets/BundleWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/TextAsset.h"
#include "engine/graphics/Texture.h"

namespace {

using namespace rf;
using Bytes = std::vector<std::uint8_t>;

constexpr int REPETITIONS = 9;
constexpr int TEXTURES = 32;
constexpr std::uint32_t SIDE = 512;
constexpr int BYTE_ASSETS = 64;
constexpr std::size_t BYTE_SIZE = 512u << 10;

std::filesystem::path MakeBundle(const bench::ScratchDir& dir) {
    bench::Rng rng;
    core::BundleWriter w;
    for (int i = 0; i < TEXTURES; ++i) {
        core::BundleEntry e;
        e.path = "Textures/t" + std::to_string(i) + ".png";
        e.type = core::EAssetType::Texture;
        e.texture = {SIDE, SIDE, core::EPixelStore::RGBA32};
        Bytes px(std::size_t{SIDE} * SIDE * 4);
        for (auto& b : px) b = static_cast<std::uint8_t>(rng.Next());
        w.Add(e, std::move(px));
    }
    for (int i = 0; i < BYTE_ASSETS; ++i) {
        core::BundleEntry e;
        e.path = "Data/d" + std::to_string(i) + ".bytes";
        e.type = core::EAssetType::Bytes;
        Bytes d(BYTE_SIZE);
        for (auto& b : d) b = static_cast<std::uint8_t>(rng.Next());
        w.Add(e, std::move(d));
    }
    auto path = dir.Path() / "bench.abpak";
    std::ofstream out(path, std::ios::binary);
    w.Finish([&out](const std::uint8_t* d, std::size_t n) {
        out.write(reinterpret_cast<const char*>(d), std::streamsize(n));
    });
    return path;
}

std::uint64_t volatile sink = 0;

void Fail(const char* what) {
    std::fprintf(stderr, "bench_engine_assets: %s\n", what);
    std::exit(1);
}

// The store's own path: the bundle's table in one poll, every asset over the next ones.
bench::Sample Product(const std::filesystem::path& path) {
    engine::AssetStore store;
    std::vector<std::shared_ptr<engine::Asset>> assets;
    bench::Sample s = bench::Measure([&] {
        auto create = store.LoadBundleAsync(path);
        while (!create->IsDone()) store.Poll();
        if (!create->assetBundle()) Fail(create->error().c_str());
        auto all = create->assetBundle()->LoadAllAssetsAsync();
        while (!all->IsDone()) store.Poll();
        if (!all->error().empty()) Fail(all->error().c_str());
        assets = all->allAssets();
        std::uint64_t sum = 0;
        for (const auto& a : assets) {
            if (auto* t = dynamic_cast<engine::Texture*>(a.get())) sum += t->pixels()[t->pixels().size() / 2];
            if (auto* b = dynamic_cast<engine::TextAsset*>(a.get())) sum += b->bytes()[b->bytes().size() / 2];
        }
        sink = sink + sum;
    });
    if (assets.size() != TEXTURES + BYTE_ASSETS) Fail("assets missing");
    return s;
}

// By hand: the whole file in one read, the table parsed, each asset's bytes copied into its own buffer.
bench::Sample Anchor(const std::filesystem::path& path) {
    std::vector<Bytes> assets;
    bench::Sample s = bench::Measure([&] {
        int fd = ::open(path.c_str(), O_RDONLY);
        off_t size = ::lseek(fd, 0, SEEK_END);
        // Left uninitialised: the read fills it, so no pass clears it first.
        const auto fileSize = static_cast<std::size_t>(size);
        std::unique_ptr<std::uint8_t[]> file(new std::uint8_t[fileSize]);
        std::size_t done = 0;
        while (done < fileSize) {
            ssize_t n = ::pread(fd, file.get() + done, fileSize - done, static_cast<off_t>(done));
            if (n <= 0) Fail("read failed");
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        auto table = core::BundleTable::Parse(std::span<const std::uint8_t>(file.get(), fileSize));
        assets.reserve(table.assets.size());
        std::uint64_t sum = 0;
        for (const auto& e : table.assets) {
            assets.emplace_back(file.get() + e.offset, file.get() + e.offset + e.size);
            sum += assets.back()[e.size / 2];
        }
        sink = sink + sum;
    });
    if (assets.size() != TEXTURES + BYTE_ASSETS) Fail("assets missing");
    return s;
}

}  // namespace

int main() {
    bench::ScratchDir dir("assets");
    auto path = MakeBundle(dir);
    bench::Pair pair("read file, copy assets by hand", "asset store: bundle + all assets");
    pair.Run(
        bench::Repetitions(REPETITIONS), [&] { return Anchor(path); }, [&] { return Product(path); });
    pair.PrintTimes();
    bench::PrintFigure(
        "assets.bundle_load_vs_manual", pair.Speed(), ">=", 0.80,
        std::string("(64 MiB: 32 RGBA32 512x512 textures, 64 x 512 KiB bytes; ") + dir.Where() + ")");
    return 0;
}
