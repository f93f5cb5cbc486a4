/*
 * Checks the text form of cache stamps and the server addresses and device paths that
 * MvResourceManager builds. The fixture starts an Engine on a temporary directory named after the
 * process, and the local path expectations are put together from its "data" and "app" folders.
 * Addresses of single files end in "?stamp", whose value the tests do not predict, so Base checks
 * its form and strips it before the comparison. downloadHost and resourceVersion are static state
 * that must be set before an address is built.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>

#include "client/update/CacheStamp.h"
#include "client/update/MvResourceManager.h"
#include "engine/Engine.h"
#include "engine/Paths.h"

namespace rf {
namespace {

class StorageLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two test runs at the same time from sharing, and deleting, one
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("rf_layout_" + std::to_string(::getpid()));
        // Only "app" is made here. The bundle test writes into "data" with an ofstream, which
        // creates no folders, so it relies on "data" existing once the engine has been
        // constructed.
        std::filesystem::create_directories(dir_ / "app");
        engine::Settings settings;
        settings.dataPath = dir_ / "data";
        settings.appPath = dir_ / "app";
        engine_ = std::make_unique<engine::Engine>(settings);
        MvResourceManager::downloadHost = "dl.example.test:8443";
    }
    void TearDown() override {
        // The engine goes first, so that it does not outlive the folders it was given.
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Splits "url?stamp" and checks the stamp is a plain OLE date number.
    static std::string Base(const std::string& url) {
        auto q = url.find('?');
        // A missing "?" is recorded but does not stop the helper: q + 1 wraps to 0, the whole
        // address fails the stamp pattern as well, and the whole address is returned.
        EXPECT_NE(q, std::string::npos) << url;
        EXPECT_TRUE(std::regex_match(url.substr(q + 1), std::regex(R"(\d+(\.\d+)?)"))) << url;
        return url.substr(0, q);
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
};

TEST(CacheStampTest, OleAutomationDates) {
    // Day 0 is 1899-12-30, so 2026-01-01 is day 46023 and noon adds 0.5.
    EXPECT_EQ(CacheStamp::Format(CacheStamp::ToOADate(2026, 1, 1, 12, 0, 0, 0)), "46023.5");
    EXPECT_EQ(CacheStamp::Format(CacheStamp::ToOADate(1899, 12, 30, 0, 0, 0, 0)), "0");
    // Two days after day 0, and 6 of 24 hours make 0.25.
    EXPECT_EQ(CacheStamp::Format(CacheStamp::ToOADate(1900, 1, 1, 6, 0, 0, 0)), "2.25");
    // Shortest text that reads back to the same double.
    double v = CacheStamp::ToOADate(2026, 12, 23, 8, 15, 30, 123);
    auto text = CacheStamp::Format(v);
    EXPECT_EQ(std::stod(text), v);
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(StorageLayoutTest, ServerAddressesBeforeAndAfterTheVersionIsKnown) {
    // Has to run before the version is assigned: the empty version leaves both of its slashes
    // standing.
    EXPECT_EQ(MvResourceManager::GetServerUrl(), "https://dl.example.test:8443/kvr//");
    MvResourceManager::resourceVersion = "1.5.20";
    const std::string root = "https://dl.example.test:8443/kvr/1.5.20/";
    EXPECT_EQ(MvResourceManager::GetServerUrl(), root);
    // The addresses are built while this table is initialised, so resourceVersion must already be
    // set. Only the version file's address leaves the version folder out.
    struct Case {
        std::string url, base;
    } cases[] = {
        {MvResourceManager::GetResourcePath("ui.abpak"), root + "Android/Resources/ui.abpak"},
        {MvResourceManager::GetBasePackagePath("b.zfp"), root + "Android/BasePackage/b.zfp"},
        {MvResourceManager::GetPatchDataPath("PatchDataList.dat"),
         root + "Android/PatchData/PatchDataList.dat"},
        {MvResourceManager::GetResourcePackedPath("Jma.dat"), root + "ResourcesPacked/Jma.dat"},
        {MvResourceManager::GetLuaPath("LuaScripts.dat"), root + "LuaScripts/LuaScripts.dat"},
        {MvResourceManager::GetCommonPath("pic.png", true), root + "Android/pic.png"},
        {MvResourceManager::GetCommonPath("pic.png", false), root + "pic.png"},
        {MvResourceManager::GetVersionFileUrl("ResourcePath_ANDROID.dat"),
         "https://dl.example.test:8443/kvr/ResourcePath_ANDROID.dat"},
    };
    for (auto& c : cases) EXPECT_EQ(Base(c.url), c.base);
    // URL builders keep the name untouched, blanks included.
    EXPECT_EQ(Base(MvResourceManager::GetCommonPath(" x ", false)), root + " x ");
}

TEST_F(StorageLayoutTest, LocalPathsAndTheBundlePreference) {
    const std::string data = (dir_ / "data").string();
    EXPECT_EQ(MvResourceManager::GetResourceLocalPath("Jma/a.jmxa"), data + "/Jma/a.jmxa");
    EXPECT_EQ(MvResourceManager::GetResourcePackedLocalPath("x"), data + "/x");
    // An absolute name is returned as it is, without the data folder in front.
    EXPECT_EQ(MvResourceManager::GetResourceLocalPath("/abs/file"), "/abs/file");
    EXPECT_EQ(MvResourceManager::GetResourceLocalUrl("a"), "file://" + data + "/a");
    EXPECT_EQ(MvResourceManager::GetStreamingAssetsPath("v.txt"),
              (dir_ / "app").string() + "/StreamingAssets/v.txt");
    EXPECT_EQ(MvResourceManager::GetTrimmedLocalPath("name.dat  "), data + "/name.dat");
    // Only GetTrimmedLocalPath cuts trailing blanks; the same name given to this method keeps them
    // and so means another file.
    EXPECT_EQ(MvResourceManager::GetResourceLocalPath("name.dat  "), data + "/name.dat  ");

    MvResourceManager::resourceVersion = "7";
    EXPECT_EQ(Base(MvResourceManager::GetAssetUrl("ui_main")),
              "https://dl.example.test:8443/kvr/7/Android/Resources/ui_main.abpak");
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before the next lookup. The same call then prefers the local bundle, and its file address
    // carries no stamp.
    std::ofstream(dir_ / "data" / "ui_main.abpak") << "bundle";
    EXPECT_EQ(MvResourceManager::GetAssetUrl("ui_main"), "file://" + data + "/ui_main.abpak");
}

}  // namespace
}  // namespace rf
