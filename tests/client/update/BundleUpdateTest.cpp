// The package and resource lists against an HTTPS server on loopback: the size checks, the full run with
// its download queue, and the asset map, stepped frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/bridge/Routines.h"
#include "client/update/BundleUpdate.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSWebLoad.h"
#include "core/formats/BundleList.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/ZPackWriter.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebClient.h"
#include "support/DownloadServerTest.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using core::BundleContainer;
using core::BundleInfo;
using EState = MvResourceManager::EState;
using M = MvResourceManager;

std::span<const std::uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Lz4(const std::string& raw) {
    std::vector<std::uint8_t> out;
    core::ChunkStreamWriter::EncodeChunk(Bytes(raw), out);
    return std::string(out.begin(), out.end());
}

BundleInfo Record(const std::string& name, const std::string& served, std::vector<std::string> assets = {}) {
    BundleInfo info;
    info.name = info.path = name;
    info.crc = BundleContainer::CrcOf(served);
    info.size = static_cast<std::int64_t>(served.size());
    info.assets = std::move(assets);
    return info;
}

// A base package: its "ResourceList" member lists the bundles it carries, which follow as members.
std::string Package(const std::map<std::string, std::string>& bundles, const BundleContainer& carried) {
    core::ZPackWriter writer;
    std::string list = carried.Write(true);
    writer.Add("ResourceList", Bytes(list));
    for (const auto& [name, bytes] : bundles) writer.Add(name, Bytes(bytes));
    std::string archive;
    writer.Finish(
        [&](const std::uint8_t* d, std::size_t n) { archive.append(reinterpret_cast<const char*>(d), n); });
    return archive;
}

class BundleUpdateTest : public test::DownloadServerTest {
  protected:
    void SetUp() override {
        DownloadServerTest::SetUp();
        M::resourceVersion = "v1";
    }
    // The lists, packages and bundles of version "v1".
    void Serve(const std::string& path, const std::string& bytes) {
        DownloadServerTest::Serve("v1/Android/" + path, bytes);
    }
    std::optional<BundleContainer> LocalList(const std::string& name) {
        return BundleContainer::Parse(Read(data / name));
    }
    // Runs LoadAllAssets until its task, and every task it started, has ended.
    void FullRun() {
        M::LoadAllAssets();
        StepUntil([] { return Routines::routineCount() == 0; });
    }

    // The server of a first install: package "base1" carries bundle "ui_main"; the resource list also
    // names "ui_extra", served on its own.
    void ServeFirstInstall() {
        mainBundle = std::string("main bundle bytes ") + std::string(300000, 'm');
        extraBundle = "extra bundle bytes";
        BundleContainer resources;
        resources.version = "v1";
        resources.bundles["ui_main"] = Record("ui_main", Lz4(mainBundle), {"UI/Panels/Panel_Main.prefab"});
        resources.bundles["ui_extra"] =
            Record("ui_extra", Lz4(extraBundle), {"UI/Extra/Panel_Extra.prefab", "Other/Panel_Main.png"});
        BundleContainer carried;
        carried.version = "v1";
        carried.bundles["ui_main"] = resources.bundles["ui_main"];
        package = Package({{"ui_main", mainBundle}}, carried);
        BundleContainer packages;
        packages.version = "v1";
        packages.bundles["base1"] = Record("base1", package);
        Serve("BasePackage/BasePackageList.dat", packages.Write(false));
        Serve("BasePackage/base1.zfp", package);
        Serve("Resources/ResourceList.dat", resources.Write(false));
        Serve("Resources/ui_main.abpak", Lz4(mainBundle));
        Serve("Resources/ui_extra.abpak", Lz4(extraBundle));
    }

    std::string mainBundle, extraBundle, package;
};

TEST_F(BundleUpdateTest, FullRunInstallsPackagesThenBundlesAndASecondRunFetchesNothing) {
    ServeFirstInstall();
    FullRun();
    ASSERT_TRUE(M::loaded()) << (log->Texts().empty() ? "" : log->Texts().back());
    EXPECT_EQ(M::state(), EState::Normal);
    EXPECT_TRUE(Logged("DoLoadAllAssets"));
    EXPECT_TRUE(Logged("Download Base Package"));
    EXPECT_TRUE(Logged("Add Download : base1"));
    EXPECT_TRUE(Logged("Decompress Done : base1"));
    // The package brought ui_main; only ui_extra travels on its own.
    EXPECT_EQ(Count("Add Download : "), 2);
    EXPECT_TRUE(Logged("Add Download : ui_extra"));
    EXPECT_EQ(Read(data / "ui_main.abpak"), mainBundle);
    EXPECT_EQ(Read(data / "ui_extra.abpak"), extraBundle);
    EXPECT_FALSE(fs::exists(data / "base1.zfp"));
    EXPECT_FALSE(fs::exists(data / "ui_extra.zfp"));

    auto packages = LocalList("BasePackageList.dat");
    ASSERT_TRUE(packages);
    EXPECT_EQ(packages->version, "");  // the server's version is never copied
    EXPECT_EQ(packages->bundles.at("base1").crc, BundleContainer::CrcOf(package));
    auto resources = LocalList("ResourceList.dat");
    ASSERT_TRUE(resources);
    EXPECT_EQ(resources->version, "v1");
    EXPECT_EQ(resources->bundles.size(), 2u);
    // Local lists are written with a byte order mark.
    EXPECT_EQ(Read(data / "ResourceList.dat").substr(0, 3), "\xEF\xBB\xBF");

    // The asset map: the first bundle in name order keeps a key ("ui_extra" < "ui_main").
    EXPECT_EQ(M::assets().size(), 2u);
    EXPECT_EQ(M::assets().at("Panel_Main").name, "ui_extra");
    EXPECT_EQ(M::assets().at("Panel_Extra").name, "ui_extra");
    EXPECT_TRUE(Logged("Asset Duplicate !! UI/Panels/Panel_Main.prefabPanel_Main"));

    // A second call while the first has been started waits on it and fetches nothing.
    int downloads = Count("Add Download : ");
    M::LoadAllAssets();
    for (int i = 0; i < 5; ++i) engine->Step();
    EXPECT_EQ(Count("DoLoadAllAssets"), 1);

    // A later full run finds everything installed: the patch list is asked (the local package list
    // has no version, so the base list again), and nothing is queued.
    M::loading = false;
    M::loaded = false;
    FullRun();
    EXPECT_TRUE(M::loaded());
    EXPECT_EQ(Count("Add Download : "), downloads);
    EXPECT_EQ(Count("Download Base Package"), 2);
}

TEST_F(BundleUpdateTest, DamagedDownloadsEndTheQueueWithDepressError) {
    struct Case {
        const char* what;
        bool damagePackage;
    };
    for (Case c : {Case{"package", true}, Case{"bundle", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ServeFirstInstall();
        if (c.damagePackage) {
            std::string bad = package.substr(0, package.size() / 2);
            BundleContainer packages;
            packages.bundles["base1"] = Record("base1", bad);
            Serve("BasePackage/BasePackageList.dat", packages.Write(false));
            Serve("BasePackage/base1.zfp", bad);
        } else {
            std::string bad = Lz4(extraBundle);
            bad[bad.size() - 3] ^= 0x5A;
            bad.resize(bad.size() - 1);
            BundleContainer resources;
            resources.bundles["ui_extra"] = Record("ui_extra", bad);
            Serve("Resources/ResourceList.dat", resources.Write(false));
            Serve("Resources/ui_extra.abpak", bad);
        }
        FullRun();
        EXPECT_EQ(M::state(), EState::DepressError);
        EXPECT_FALSE(M::loaded());
        EXPECT_EQ(M::dialogText(), M::ERRORTEXT_DEPRESS_DATA);
        // Nothing half-made stays under a real name, and the local lists claim nothing that failed.
        EXPECT_FALSE(fs::exists(data / "ui_extra.abpak"));
        EXPECT_FALSE(fs::exists(data / "base1.zfp"));
        EXPECT_FALSE(fs::exists(data / "ui_extra.zfp"));
        // The half-extracted package's resource list does not stay behind to claim its bundles.
        if (c.damagePackage) {
            EXPECT_FALSE(fs::exists(data / "ResourceList.dat"));
        }
        if (auto packages = LocalList("BasePackageList.dat"); packages && c.damagePackage) {
            EXPECT_EQ(packages->bundles.count("base1"), 0u);
        }
        if (auto resources = LocalList("ResourceList.dat")) {
            EXPECT_EQ(resources->bundles.count("ui_extra"), 0u);
        }
    }
}

TEST_F(BundleUpdateTest, FailingDownloadAndMissingListsSetTheirStates) {
    ServeFirstInstall();
    fs::remove(root / "kvr/v1/Android/Resources/ui_extra.abpak");
    FullRun();
    EXPECT_EQ(M::state(), EState::LoadDataError);
    EXPECT_FALSE(M::loaded());
    EXPECT_TRUE(Logged("404"));
    // The package that did arrive stays recorded.
    EXPECT_TRUE(LocalList("BasePackageList.dat")->bundles.count("base1"));

    // A later run in an error state downloads nothing and ends unloaded, with the text shown again.
    int downloads = Count("Start Download : ");
    M::loading = false;
    M::dialogText = "";
    FullRun();
    EXPECT_EQ(Count("Start Download : "), downloads);
    EXPECT_EQ(M::dialogText(), M::ERRORTEXT_DATA);

    // No package list on the server.
    TearDown();
    SetUp();
    FullRun();
    EXPECT_TRUE(Logged("Load Package List Fail !!"));
    EXPECT_TRUE(Logged("Load Resources List Empty !!"));
    EXPECT_EQ(M::state(), EState::LoadCheckError);
    EXPECT_FALSE(M::loaded());
}

TEST_F(BundleUpdateTest, SizeChecksCountWhatIsNeeded) {
    ServeFirstInstall();
    // No resource list installed yet: the resource check refuses even with a good server list.
    M::CheckResourceSzie();
    StepUntil([] { return M::state() != EState::Normal; });
    EXPECT_TRUE(Logged("Load Resources List Empty !!"));
    EXPECT_EQ(M::state(), EState::LoadCheckError);
    EXPECT_FALSE(M::checkPackageDone());

    M::state = EState::Normal;
    M::currentDownloadSize = 0;
    M::CheckPackageSzie();
    StepUntil([] { return M::checkPackageDone(); });
    EXPECT_EQ(M::currentDownloadSize(), static_cast<double>(package.size()));

    // An installed list: equal crcs count nothing even when the size differs; a changed crc counts.
    BundleContainer local;
    local.version = "v0";
    local.bundles["ui_main"] = Record("ui_main", Lz4(mainBundle));
    local.bundles["ui_main"].size = 1;
    local.bundles["ui_extra"] = Record("ui_extra", "older bytes");
    Local("ResourceList.dat", local.Write(true));
    M::currentDownloadSize = 0;
    M::CheckResourceSzie();
    StepUntil([] { return M::checkPackageDone(); });
    EXPECT_EQ(M::currentDownloadSize(), static_cast<double>(Lz4(extraBundle).size()));

    // A package list with a version leads to the patch list, which the server lacks: no done flag.
    Local("BasePackageList.dat", local.Write(true));
    M::CheckPackageSzie();
    for (int i = 0; i < 60; ++i) {
        engine->Step();
        engine->Web().Wait(0.002);
    }
    EXPECT_TRUE(Logged("Download Patch Package"));
    EXPECT_TRUE(Logged("PatchData/PatchDataList.dat?"));
    EXPECT_FALSE(M::checkPackageDone());
    EXPECT_EQ(M::state(), EState::Normal);
}

TEST_F(BundleUpdateTest, ServerNamesThatLeaveTheDataFolderAreRefused) {
    ServeFirstInstall();
    BundleContainer resources;
    resources.version = "v1";
    resources.bundles["../escape"] = Record("../escape", Lz4(extraBundle));
    resources.bundles["ui_extra"] = Record("ui_extra", Lz4(extraBundle));
    Serve("Resources/ResourceList.dat", resources.Write(false));
    FullRun();
    EXPECT_TRUE(M::loaded());
    EXPECT_TRUE(Logged("ResourceList.dat : refused the name \"../escape\""));
    EXPECT_FALSE(Logged("Add Download : ../escape"));
    EXPECT_FALSE(fs::exists(data.parent_path() / "escape.abpak"));
    EXPECT_EQ(Read(data / "ui_extra.abpak"), extraBundle);
}

TEST_F(BundleUpdateTest, QueueProgressCreepsWhileInFlightAndResetsAtTheEnd) {
    // Bytes that do not compress, so the served stream is larger than three steps of the bar.
    std::string big(400000, '\0');
    std::uint32_t x = 12345;
    for (char& c : big) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
    Serve("Resources/ui_main.abpak", Lz4(big));
    RMSWebLoad& queue = RMSWebLoad::Instance();
    std::vector<std::string> called;
    BundleInfo record = Record("ui_main", Lz4(big));
    ASSERT_GT(record.size, 3 * RMSWebLoad::Max_PreLoadAddSize);
    queue.Download(record, M::GetResourcePath("ui_main.abpak"), (data / "ui_main.zfp").string(), false,
                   [&](const BundleInfo& info) { called.push_back(info.name); });
    EXPECT_EQ(queue.totalDownloadSize, record.size);
    EXPECT_TRUE(Logged("Add Download : ui_main"));
    // No frame passes between these polls, so the download is still in flight: the bar creeps.
    std::vector<std::int32_t> shown;
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(queue.done());
        shown.push_back(queue.downloadedSize);
    }
    const auto step = RMSWebLoad::Max_PreLoadAddSize;
    EXPECT_EQ(shown, (std::vector<std::int32_t>{
                         step, 2 * step, 3 * step,
                         std::min<std::int32_t>(4 * step, static_cast<std::int32_t>(record.size))}));
    EXPECT_EQ(queue.curWebRequestCount, 1);
    EXPECT_FALSE(queue.downloadDone());
    bool sawDownloadDone = false;
    StepUntil([&] {
        sawDownloadDone = sawDownloadDone || queue.downloadDone();
        return queue.done();
    });
    EXPECT_TRUE(sawDownloadDone);
    EXPECT_EQ(called, std::vector<std::string>{"ui_main"});
    EXPECT_EQ(Read(data / "ui_main.abpak"), big);
    EXPECT_FALSE(fs::exists(data / "ui_main.zfp"));
    // The end resets every counter.
    EXPECT_EQ(queue.totalDownloadSize, 0);
    EXPECT_EQ(queue.downloadedSize, 0);
    EXPECT_EQ(queue.decompressedCount, 0);
    EXPECT_EQ(queue.totalDecompressCount, 0);
    EXPECT_EQ(queue.errorMsg, "");
}

TEST(AssetMapTest, KeysFollowTheFileNameWithoutItsLastExtension) {
    BundleContainer list;
    list.bundles["a"] = Record("a", "x", {"a/x.png", "noext", "dir/.hidden", "a/b.c.d"});
    list.bundles["b"] = Record("b", "y", {"b/x.asset", "e/f.g"});
    engine::Settings s;
    s.clock = engine::EClockMode::Fixed;
    auto log = std::make_shared<engine::CaptureLogSink>();
    engine::Engine::Options options;
    options.logSinks.push_back(log);
    engine::Engine engine(s, options);
    auto map = BundleUpdate::BuildAssetMap(list);
    EXPECT_EQ(map.at("x").name, "a");
    EXPECT_EQ(map.at("b.c").name, "a");
    EXPECT_EQ(map.at("f").name, "b");
    EXPECT_EQ(map.at("").name, "a");  // "noext" and ".hidden" both give the empty key
    EXPECT_TRUE(log->Contains("Asset Duplicate !! b/x.assetx"));
    EXPECT_TRUE(log->Contains("Asset Duplicate !! dir/.hidden"));
    EXPECT_EQ(map.size(), 4u);
}

}  // namespace
}  // namespace rf
