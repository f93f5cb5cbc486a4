// The resource manager's face as scripts call it: its state, flags and storage layout.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "client/update/MvResourceManager.h"
#include "client/update/bind.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Runs Lua snippets against the bound resource manager. Its state is static and outlives a test,
// so the fixture saves it and puts it back.
class UpdateFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterUpdateBindings});
        savedState = MvResourceManager::state;
    }
    void TearDown() override {
        // Restored before the base fixture is taken down, so a test that ends in Downloading does
        // not hand that state to the next one.
        MvResourceManager::state = savedState;
        FaceFixture::TearDown();
    }
    MvResourceManager::EState savedState{};
};

// Enum values reach Lua as plain numbers, so a state set by name compares equal to 5.
TEST_F(UpdateFace, StateFlagsAndPaths) {
    Run(R"(
        assert(MvResourceManager.EState.Normal == 0 and MvResourceManager.EState.LoadCheckError == 7)
        assert(MvResourceManager.EState.SaveDataError == 10)
        MvResourceManager.state = MvResourceManager.EState.Downloading
        assert(MvResourceManager.state == 5)
        assert(type(MvResourceManager.initialized) == "boolean" and type(MvResourceManager.resourceVersion) == "string")
        for _, name in ipairs({"GetResourcePath", "GetBasePackagePath", "GetPatchDataPath", "GetStreamingAssetsPath"}) do
            assert(type(MvResourceManager[name]) == "function", name)
        end
        assert(type(MvResourceManager.GetStreamingAssetsPath("a.txt")) == "string")
    )");
    // The script's assignment must reach the C++ static itself, not just a field of the Lua table.
    EXPECT_EQ(MvResourceManager::state, MvResourceManager::EState::Downloading);
    // Writing a read-only member raises a Lua error, and its message has to say why.
    EXPECT_NE(ErrorOf("MvResourceManager.initialized = true").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("MvResourceManager.resourceVersion = '9'").find("read-only"), std::string::npos);
}

// Counters can be read but not assigned by scripts, while the flags loaded and checkPackageDone
// accept writes.
TEST_F(UpdateFace, PackageAndResourceListMembers) {
    Run(R"(
        for _, name in ipairs({"CheckPackageSzie", "CheckResourceSzie", "LoadAllAssets"}) do
            assert(type(MvResourceManager[name]) == "function", name)
        end
        assert(MvResourceManager.downloadedSize == 0 and MvResourceManager.totalDownloadSize == 0)
        assert(MvResourceManager.decompressedCount == 0 and MvResourceManager.totalDecompressCount == 0)
        assert(MvResourceManager.downloadDone == false)
        -- The scripts may clear and set the flags they poll.
        MvResourceManager.loaded = true
        MvResourceManager.checkPackageDone = true
    )");
    // Read on the C++ side to show that both flags were written through.
    EXPECT_TRUE(MvResourceManager::loaded());
    EXPECT_TRUE(MvResourceManager::checkPackageDone());
    EXPECT_NE(ErrorOf("MvResourceManager.downloadedSize = 1").find("read-only"), std::string::npos);
}

}  // namespace
}  // namespace rf
