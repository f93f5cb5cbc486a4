// The package and resource lists against an HTTPS server on loopback: the size checks, the full run with
// its download queue, and the asset map, stepped frame by frame.
#include <gtest/gtest.h>
#include <unistd.h>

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
#include "support/TestTlsServer.h"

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

class BundleUpdateTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new fs::path(fs::temp_directory_path() / ("rf_bundles_" + std::to_string(::getpid())));
        certs = new test::TestCertificates(*folder / "tls");
    }
    static void TearDownTestSuite() {
        delete certs;
        fs::remove_all(*folder);
        delete folder;
    }
    void SetUp() override {
        root = *folder / ("tree" + std::to_string(counter));
        data = *folder / ("data" + std::to_string(counter++));
        fs::create_directories(root / "kvr");
        server = std::make_unique<test::TestTlsServer>(*certs);
        server->server.set_mount_point("/", root.string());
        server->Start();
        engine::Settings s;
        s.clock = engine::EClockMode::Fixed;
        s.fps = 30;
        s.dataPath = data;
        s.caFile = certs->CaFile();
        log = std::make_shared<engine::CaptureLogSink>();
        engine::Engine::Options options;
        options.logSinks.push_back(log);
        engine = std::make_unique<engine::Engine>(s, options);
        M::downloadHost = "127.0.0.1:" + std::to_string(server->port);
        M::resourceVersion = "v1";
    }
    void TearDown() override {
        engine.reset();
        server.reset();
    }
    void Serve(const std::string& path, const std::string& bytes) {
        fs::path p = root / "kvr" / "v1" / "Android" / path;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void Local(const std::string& name, const std::string& bytes) {
        fs::path p = data / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::optional<BundleContainer> LocalList(const std::string& name) {
        return BundleContainer::Parse(Read(data / name));
    }
    template <typename F>
    void StepUntil(F done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            engine->Step();
            engine->Web().Wait(0.002);
        }
        ASSERT_TRUE(done());
    }
    // Runs LoadAllAssets until its task, and every task it started, has ended.
    void FullRun() {
        M::LoadAllAssets();
        StepUntil([] { return Routines::routineCount() == 0; });
    }
    bool Logged(const std::string& text) const { return log->Contains(text); }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (auto& t : log->Texts()) n += t.rfind(prefix, 0) == 0;
        return n;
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

    static inline fs::path* folder = nullptr;
    static inline test::TestCertificates* certs = nullptr;
    static inline int counter = 0;
    fs::path root, data;
    std::string mainBundle, extraBundle, package;
    std::unique_ptr<test::TestTlsServer> server;
    std::shared_ptr<engine::CaptureLogSink> log;
    std::unique_ptr<engine::Engine> engine;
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
