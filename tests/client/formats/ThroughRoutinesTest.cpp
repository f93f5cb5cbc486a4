// The codec's resumable tasks run by the real scheduler on a real frame loop, as the download queue
// runs them.
#include <gtest/gtest.h>

#include <algorithm>

#include "client/bridge/Routines.h"
#include "client/formats/CompressManager.h"
#include "client/formats/ZlibFilesPack.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "support/Bytes.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

class ThroughRoutinesTest : public ::testing::Test {
  protected:
    ThroughRoutinesTest() {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        engine_ = std::make_unique<engine::Engine>(settings);
    }
    // Members are destroyed in reverse order, which would remove the folder before the engine.
    // Resetting the engine here ends it while the folder still exists.
    ~ThroughRoutinesTest() override { engine_.reset(); }
    std::unique_ptr<engine::Engine> engine_;
    test::TempFolder dir_;
};

TEST_F(ThroughRoutinesTest, ArchiveExtractsOverFramesWithProgress) {
    std::vector<ZSourceData> sources(3);
    sources[0].name = "ResourceList";
    sources[0].data = test::Words(1000);
    sources[1].name = "ui_main";
    sources[1].data = test::Noise(2'500'000);
    sources[2].name = "fx";
    sources[2].data = test::Words(10);
    ZlibFilesPack::GeneratePack(dir_ / "base.zfp", sources);
    auto archive = test::TempFolder::Read(dir_ / "base.zfp");

    CompressBase::SetDefaultSavePath(dir_.Path().string());
    ENotifyCause cause = ENotifyCause::None;
    std::vector<float> progress;
    // The cause stays None until the scheduler reports the end of the routine, which makes it the
    // stop signal for the loop below. The limit of 40 frames turns a routine that never ends into
    // a failed test instead of a hang.
    auto record = Routines::Start(CompressManager::DataReadAndDecompress(archive),
                                  [&](RoutineInfo&, ENotifyCause c) { cause = c; });
    for (int f = 0; f < 40 && cause == ENotifyCause::None; ++f) {
        engine_->Step();
        // Sampled once after each frame, so equal values in a row are normal while a large member
        // is being written.
        progress.push_back(CompressManager::decompressProgress());
    }
    ASSERT_EQ(cause, ENotifyCause::Ok) << record->errorMessage.value_or("");
    EXPECT_GT(progress.size(), 4u) << "a 2.5 MB member alone takes three frames of output";
    // It rises by a third per member to 1, then reads 0 again once the reader is cleared.
    auto top = std::find(progress.begin(), progress.end(), 1.0f);
    // The search is for exactly 1, reached when all three members are done. Only the samples up to
    // it must rise, since the value drops back to 0 afterwards.
    ASSERT_NE(top, progress.end()) << ::testing::PrintToString(progress);
    EXPECT_TRUE(std::is_sorted(progress.begin(), top)) << ::testing::PrintToString(progress);
    // The member called ResourceList gets the .dat extension and the other two get .abpak.
    EXPECT_EQ(test::TempFolder::Read(dir_ / "ResourceList.dat"), sources[0].data);
    EXPECT_EQ(test::TempFolder::Read(dir_ / "ui_main.abpak"), sources[1].data);
    EXPECT_EQ(test::TempFolder::Read(dir_ / "fx.abpak"), sources[2].data);
    EXPECT_EQ(CompressManager::decompressProgress(), 0.0f) << "the reader is cleared at the end";
}

// Stops a routine in the middle of a 3,000,000 byte output. One frame starts it, and another runs
// after the stop before the result is checked: the callback must have reported Break, and the
// folder must hold just the packed input.
TEST_F(ThroughRoutinesTest, StoppedDecompressionLeavesNoFileUnderTheRealName) {
    auto raw = test::Noise(3'000'000);
    ASSERT_TRUE(CompressManager::Compress(raw, dir_ / "big.lz4"));
    auto packed = test::TempFolder::Read(dir_ / "big.lz4");
    ENotifyCause cause = ENotifyCause::None;
    Routines::Start(CompressManager::Decompress(packed, dir_ / "big.abpak"),
                    [&](RoutineInfo&, ENotifyCause c) { cause = c; });
    engine_->Step();
    Routines::StopRoutine();
    engine_->Step();
    EXPECT_EQ(cause, ENotifyCause::Break);
    EXPECT_EQ(dir_.Names(), (std::vector<std::string>{"big.lz4"})) << "no partial bundle, no temporary";
}

}  // namespace
}  // namespace rf
