/*
 * Checks that preferences survive an engine restart, that an unreadable file does not stop the
 * engine from starting, and that the store works without a data folder. The fixture gives each
 * test its own temporary folder. Restarts are made by resetting the engine, which saves, or by
 * calling MakeEngine again with the same settings, so the next engine loads what the last one
 * left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/AtomicFile.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("rf_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        settings = FixedSettings(10);
        settings.dataPath = dir / "data";
        settings.appPath = dir / "app";
    }
    void TearDown() override {
        // The base fixture goes down first, so a save made while the engine shuts down cannot put
        // files back after the folder is removed.
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    fs::path dir;
    Settings settings;
};

TEST_F(PreferencesTest, RoundTripThroughShutdownKeepsKinds) {
    MakeEngine(settings);
    EXPECT_TRUE(fs::is_directory(dir / "data"));  // created on start
    EXPECT_EQ(Paths::persistentDataPath(), (dir / "data").string());
    EXPECT_EQ(Paths::streamingAssetsPath(), (dir / "app").string() + "/StreamingAssets");
    EXPECT_EQ(Paths::resourcesPath(), (dir / "app").string() + "/Resources");

    Preferences::SetInt("Runeframe_BackSound", 1);
    Preferences::SetFloat("volume", 0.75f);
    // A float without a fraction is the hard case: if it were stored like an integer, it would
    // load as the wrong kind and GetFloat would return its default.
    Preferences::SetFloat("whole", 2.0f);
    Preferences::SetString("name", "劍客");
    Preferences::SetInt("gone", 5);
    Preferences::DeleteKey("gone");
    EXPECT_TRUE(Preferences::IsDirty());
    engine.reset();  // saves
    EXPECT_TRUE(fs::exists(dir / "data" / "preferences.json"));

    MakeEngine(settings);
    EXPECT_EQ(Preferences::GetInt("Runeframe_BackSound"), 1);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("volume"), 0.75f);
    EXPECT_FLOAT_EQ(Preferences::GetFloat("whole"), 2.0f);
    EXPECT_EQ(Preferences::GetString("name"), "劍客");
    EXPECT_FALSE(Preferences::HasKey("gone"));
    // A value keeps its kind.
    EXPECT_EQ(Preferences::GetInt("name", -1), -1);
    EXPECT_EQ(Preferences::GetString("Runeframe_BackSound", "none"), "none");
    EXPECT_FLOAT_EQ(Preferences::GetFloat("Runeframe_BackSound", 9.0f), 9.0f);
    EXPECT_EQ(Preferences::GetInt("missing", 42), 42);
    EXPECT_FALSE(Preferences::IsDirty());

    Preferences::DeleteAll();
    // Saving here puts the emptied store on disk before MakeEngine replaces the running engine.
    EXPECT_TRUE(Preferences::Save());
    MakeEngine(settings);
    EXPECT_FALSE(Preferences::HasKey("volume"));
}

TEST_F(PreferencesTest, CorruptFileStartsEmptyWithAWarning) {
    // The inputs include an object that is never closed and valid JSON whose top level is an array
    // instead of an object.
    for (const char* text : {"{\"a\": 1", "[1, 2]", "\x01\x02garbage", ""}) {
        SCOPED_TRACE(text);
        // The old engine has to be gone before the bad file is written, because its shutdown save
        // could overwrite that file.
        engine.reset();
        fs::create_directories(dir / "data");
        WriteFileAtomic(dir / "data" / "preferences.json", std::string_view(text));
        log->Clear();
        MakeEngine(settings);
        EXPECT_FALSE(Preferences::HasKey("a"));
        ASSERT_FALSE(log->Entries().empty());
        EXPECT_EQ(log->Entries().front().level, ELogLevel::Warning);
        EXPECT_NE(log->Entries().front().text.find("starting with empty preferences"), std::string::npos);
        // The store must stay usable after a failed load: the new value replaces the bad file and
        // is found by the next engine.
        Preferences::SetInt("a", 2);
        EXPECT_TRUE(Preferences::Save());
        engine.reset();
        MakeEngine(settings);
        EXPECT_EQ(Preferences::GetInt("a"), 2);
    }
}

// The engine from the base SetUp is used and `settings` is never passed on, so there is no path to
// write to, and Save still reports success.
TEST_F(PreferencesTest, WithoutADataFolderTheStoreIsInMemory) {
    Preferences::SetInt("x", 1);
    EXPECT_TRUE(Preferences::Save());
    EXPECT_TRUE(Preferences::FilePath().empty());
    EXPECT_EQ(Preferences::GetInt("x"), 1);
}

}  // namespace
}  // namespace rf::engine::testing
