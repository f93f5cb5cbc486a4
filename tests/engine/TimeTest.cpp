/*
 * Checks how game time, real time and frame pacing follow from the settings, the time scale and
 * the clock source. Tests on the fixed clock step the engine and expect exact multiples of the
 * interval. Those on the real clock inject a function that reads a local variable, so moving that
 * variable is what makes time pass. The run tests let the engine loop by itself and look at where
 * it stops and how long it waits between frames.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

class TimeTest : public EngineTest {
  protected:
    std::vector<std::string> journal;  // outlives the engine, which writes to it while shutting down
};

TEST_F(TimeTest, FixedClockAdvancesOneIntervalPerFrame) {
    // The scale affects game time and not unscaled time: three frames of 0.1 s give 0.3 unscaled
    // and 3 * 0.1 * 2 = 0.6 scaled.
    Time::SetTimeScale(2.0f);
    Steps(3);
    EXPECT_EQ(Time::frameCount(), 3u);
    EXPECT_NEAR(Time::unscaledTime(), 0.3, 1e-9);
    EXPECT_NEAR(Time::time(), 0.6, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    // No time passes inside a frame.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.3, 1e-9);
}

TEST_F(TimeTest, FrameIntervalPrecedence) {
    // --fps wins over the target frame rate.
    Time::SetTargetFrameRate(30);
    EXPECT_DOUBLE_EQ(engine->FrameInterval(), 0.1);

    // A new engine starts without a target rate, so the 30 set above does not carry over.
    MakeEngine(FixedSettings(0));
    EXPECT_EQ(Time::targetFrameRate(), -1);
    EXPECT_DOUBLE_EQ(engine->FrameInterval(), 1.0 / 30);  // fixed and unlimited
    // Application and Time set and read the same target rate. With no fps in the settings it now
    // decides the interval: 1 / 20 = 0.05.
    Application::SetTargetFrameRate(20);
    EXPECT_EQ(Time::targetFrameRate(), 20);
    EXPECT_DOUBLE_EQ(engine->FrameInterval(), 0.05);
    engine->Step();
    EXPECT_NEAR(Time::time(), 0.05, 1e-9);

    Settings real;
    MakeEngine(real);
    EXPECT_DOUBLE_EQ(engine->FrameInterval(), 0.0);  // real and unlimited: no pacing
}

TEST_F(TimeTest, RealClockReadsTheInjectedSource) {
    double now = 100.0;
    Settings real;
    MakeEngineWithClock(real, [&] { return now; });
    // Real time counts from the engine's start, so the source may begin at any value, here 100.
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 0.0);
    now += 0.04;
    engine->Step();
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.04, 1e-6);
    EXPECT_NEAR(Time::time(), 0.04, 1e-9);
    now += 0.01;  // time passes inside the frame and is read live
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.05, 1e-9);
    EXPECT_NEAR(Time::unscaledTime(), 0.04, 1e-9);

    now += 5.0;  // a long stall: game time steps at most maximumDeltaTime, unscaled time keeps up
    engine->Step();
    // The frame covers everything since the previous one, 0.01 + 5.0 = 5.01, which brings unscaled
    // time to 0.04 + 5.01 = 5.05.
    EXPECT_NEAR(Time::unscaledDeltaTime(), 5.01, 1e-5);
    EXPECT_NEAR(Time::deltaTime(), 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(Time::unscaledTime(), 5.05, 1e-9);
}

TEST_F(TimeTest, FixedClockCanTakeAnInjectedSourceForBudgets) {
    double now = 0;
    // Replaces what realtimeSinceStartup reads while the clock mode stays fixed.
    Time::SetRealClock([&] { return now; });
    now = 0.004;
    EXPECT_NEAR(Time::realtimeSinceStartup(), 0.004, 1e-12);
    engine->Step();
    EXPECT_NEAR(Time::time(), 0.1, 1e-12);  // frames still advance by the interval
}

TEST_F(TimeTest, RunStopsAtTheFrameOrSecondLimitOrAtQuit) {
    struct Case {
        const char* name;
        Settings settings;
        std::uint64_t expectedFrames;
    };
    Settings frames = FixedSettings(10);
    frames.frames = 7;
    Settings seconds = FixedSettings(10);
    seconds.seconds = 1.0;
    // At scale 3 a game-time limit of 0.5 would be passed after two frames of 0.3 s. The expected
    // five frames of 0.1 s show that the limit counts unscaled time.
    Settings scaled = FixedSettings(10);
    scaled.seconds = 0.5;
    std::vector<Case> cases = {
        {"frames", frames, 7}, {"seconds", seconds, 10}, {"seconds ignore scale", scaled, 5}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeEngine(c.settings);
        Time::SetTimeScale(3.0f);
        // Cleared after MakeEngine, because replacing the previous engine can still add entries
        // from its recorder. The new recorder then starts with an empty journal.
        journal.clear();
        GameObject::Create("A")->AddComponent<Recorder>(journal, "a");
        engine->Run();
        EXPECT_EQ(Time::frameCount(), c.expectedFrames);
        EXPECT_EQ(journal.back(), "a:Quit@" + std::to_string(c.expectedFrames));
    }

    MakeEngine(FixedSettings(10));
    journal.clear();
    auto* r = GameObject::Create("A")->AddComponent<Recorder>(journal, "a");
    r->onUpdate = [] {
        if (Time::frameCount() == 4) Application::Quit();
    };
    engine->Run();
    EXPECT_EQ(Time::frameCount(), 4u);  // the frame that asked is finished
    EXPECT_EQ(journal.back(), "a:Quit@4");
}

TEST_F(TimeTest, RealClockPacesFramesToTheInterval) {
    Settings real;
    real.fps = 50;
    real.frames = 5;
    double now = 0;
    MakeEngineWithClock(real, [&] { return now; });
    std::vector<double> waits;
    auto* r = GameObject::Create("A")->AddComponent<Recorder>(journal, "a");
    r->onUpdate = [&] {
        if (Time::frameCount() == 3) now += 0.015;  // a slow frame waits less
    };
    // The replacement wait moves the fake clock on instead of sleeping. If it did not, no time
    // would pass between frames.
    engine->SetIdleWait([&](double s) {
        waits.push_back(s);
        now += s;
    });
    engine->Run();
    ASSERT_EQ(waits.size(), 5u);
    EXPECT_NEAR(waits[0], 0.02, 1e-9);
    EXPECT_NEAR(waits[1], 0.02, 1e-9);
    // Frame 3 has already used 0.015 of its 0.02 s, so 0.005 is left to wait.
    EXPECT_NEAR(waits[2], 0.005, 1e-9);
    EXPECT_NEAR(waits[3], 0.02, 1e-9);
    // The slow frame and its shorter wait still add up to one interval, giving 4 * 0.02 = 0.08.
    EXPECT_NEAR(Time::unscaledTime(), 0.08, 1e-9);  // frame 5 starts four intervals after frame 1
}

TEST_F(TimeTest, DeviceFacts) {
    EXPECT_EQ(Application::platform(), ERuntimePlatform::Android);
    EXPECT_EQ(Application::internetReachability(), ENetworkReachability::ReachableViaLocalAreaNetwork);
    Settings offline = FixedSettings(10);
    offline.offline = true;
    MakeEngine(offline);
    EXPECT_EQ(Application::internetReachability(), ENetworkReachability::NotReachable);
}

}  // namespace
}  // namespace rf::engine::testing
