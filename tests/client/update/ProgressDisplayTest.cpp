// What the terminal's progress line says for the update's state: the loading text and bar, the
// queues' byte counters, the receive rate, and nothing at all while nothing downloads.
#include <gtest/gtest.h>

#include "client/update/MvResourceManager.h"
#include "client/update/ProgressDisplay.h"
#include "client/update/RMSPackedLoad.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace rf {
namespace {

using M = MvResourceManager;

class ProgressDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings s;
        s.clock = engine::EClockMode::Fixed;
        s.fps = 30;
        engine = std::make_unique<engine::Engine>(s);
    }
    void TearDown() override { engine.reset(); }

    std::unique_ptr<engine::Engine> engine;
};

TEST_F(ProgressDisplayTest, ShowsTheLoadingTextBarQueuesAndRate) {
    ProgressDisplay& display = ProgressDisplay::Current();
    ProgressDisplay::Counters bundles;
    display.AddQueue("images", [] {
        auto& q = RMSPackedLoad::Instance();
        return ProgressDisplay::Counters{q.downloadedSize, q.totalDownloadSize};
    });
    display.AddQueue("bundles", [&] { return bundles; });

    // Before anything starts: no line.
    EXPECT_EQ(display.Compose(0.0, 0, 0), "");

    // The script update: its text and the slider as a bar (0.375 of 10 cells).
    M::luaInitialized = false;
    M::loadingText = "載入遊戲 (38%)...";
    M::loadingValue = 0.375f;
    EXPECT_EQ(display.Compose(0.0, 0, 1), "載入遊戲 (38%)... [###       ]");

    // The queues join while their totals are above 0, and the rate once a quarter second has passed.
    M::luaInitialized = true;
    M::loadingText = "載入遊戲 (100%)......";
    M::loadingValue = 1.0f;
    RMSPackedLoad::Instance().downloadedSize = 1536;
    RMSPackedLoad::Instance().totalDownloadSize = 4 << 20;
    bundles = {0, std::int64_t{3} << 30};
    EXPECT_EQ(display.Compose(1.0, 512 * 1024, 1),
              "載入遊戲 (100%)...... [##########]  images 1.5 KiB / 4.0 MiB  bundles 0 B / 3.0 GiB  "
              "512.0 KiB/s");

    // The loading screen hidden by the scripts: only the counters remain.
    auto* screen = engine::GameObject::Create("UILoading");
    auto* manager = engine::GameObject::Create("MvResourceManager")->AddComponent<M>();
    manager->uiLoading = engine::Ref<engine::GameObject>(screen);
    screen->SetActive(false);
    EXPECT_EQ(display.Compose(2.0, 1024 * 1024, 1),
              "images 1.5 KiB / 4.0 MiB  bundles 0 B / 3.0 GiB  512.0 KiB/s");

    // Everything finished: the line goes away.
    RMSPackedLoad::Instance().downloadedSize = 0;
    RMSPackedLoad::Instance().totalDownloadSize = 0;
    bundles = {};
    EXPECT_EQ(display.Compose(3.0, 1024 * 1024, 0), "");
}

TEST_F(ProgressDisplayTest, TheRateFollowsTheLastTwoSeconds) {
    ProgressDisplay& display = ProgressDisplay::Current();
    M::luaInitialized = false;
    M::loadingText = "x";
    EXPECT_EQ(display.Compose(0.0, 0, 1), "x [          ]");
    // A fast first second, then nothing: the window forgets the burst.
    display.Compose(1.0, 10 << 20, 1);
    display.Compose(2.0, 10 << 20, 1);
    display.Compose(3.0, 10 << 20, 1);
    EXPECT_EQ(display.Compose(3.5, 10 << 20, 1), "x [          ]  0 B/s");
}

TEST(ProgressDisplayText, BytesAndBars) {
    EXPECT_EQ(ProgressDisplay::FormatBytes(0), "0 B");
    EXPECT_EQ(ProgressDisplay::FormatBytes(1023), "1023 B");
    EXPECT_EQ(ProgressDisplay::FormatBytes(1024), "1.0 KiB");
    EXPECT_EQ(ProgressDisplay::FormatBytes(113664), "111.0 KiB");
    EXPECT_EQ(ProgressDisplay::FormatBytes(200.0 * 1024 * 1024), "200.0 MiB");
    EXPECT_EQ(ProgressDisplay::Bar(0.0f), "[          ]");
    EXPECT_EQ(ProgressDisplay::Bar(0.5f), "[#####     ]");
    EXPECT_EQ(ProgressDisplay::Bar(2.0f), "[##########]");
    EXPECT_EQ(ProgressDisplay::Bar(-1.0f), "[          ]");
}

}  // namespace
}  // namespace rf
