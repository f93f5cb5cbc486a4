/*
 * Steps a Looper by hand to check when Lua coroutines and timers run, and what happens when one
 * fails or the state closes. SetUp starts the bootstrap script, builds the looper on that state
 * and defines note(), which appends to the Lua table events. Tests start scripts with Run, advance
 * with Frames, then compare the joined events with an expected string, so timing shows up as
 * order. Time comes from a frame counter, not from a clock.
 */
#include "script/Looper.h"

#include <gtest/gtest.h>

#include "support/ScriptFixture.h"

namespace rf::script::test {
namespace {

// Drives the shipped bootstrap script with a fixed frame interval.
class LooperTest : public ScriptFixture {
  protected:
    // A power of two, so frame * DT is exact and a wait of 0.5 falls due on frame 2 without
    // rounding.
    static constexpr double DT = 0.25;

    // The order matters: the base creates state and root, the folders must be set before Start
    // looks for the script, and the looper is built on a started state.
    void SetUp() override {
        ScriptFixture::SetUp();
        // Nothing creates the persistent folder here, so Bootstrap is taken from the source tree.
        state->SetBootstrapFolders(root / "persistent",
                                   std::filesystem::path(RF_SOURCE_DIR) / "app/Resources/Lua");
        ASSERT_TRUE(state->Start("Bootstrap")) << Errors();
        looper = Looper(*state);
        Run("events = {} function note(s) events[#events + 1] = s end");
    }

    // Runs frames 1..n after the ones already run.
    void Frames(int n) {
        // Frame numbers carry on across calls: Frames(2) after Frames(1) ticks frames 2 and 3, at
        // 0.5 s and 0.75 s.
        for (int i = 0; i < n; ++i) {
            ++frame;
            looper.Tick(frame * DT, DT, frame * DT, static_cast<std::uint64_t>(frame));
        }
    }

    std::string Events() { return Eval<std::string>("table.concat(events, ' ')"); }

    // TearDown destroys the state before this member goes, so a looper must tolerate outliving its
    // state.
    Looper looper;
    int frame = 0;
};

// From frame 0, the wait ends on frame 2, step() on 3, step(3) on 6 and the bare yield on 7. The
// eighth frame shows that nothing more follows.
TEST_F(LooperTest, StartRunsAtOnceThenWaitsFollowTheFrames) {
    Run(R"(
        coroutine.start(function(a, b)
            note('start:' .. a .. b)
            coroutine.wait(0.5)          -- frames at 0.25 s: due at frame 2
            note('waited@' .. frameNow())
            coroutine.step()             -- the next frame
            note('stepped@' .. frameNow())
            coroutine.step(3)
            note('stepped3@' .. frameNow())
            coroutine.yield()            -- a bare yield is one frame
            note('yielded@' .. frameNow())
        end, 'x', 'y')
        note('after-start')
    )");
    // Defining this after the start is early enough: the coroutine looks the global up when it
    // first calls it, on frame 2.
    Run("function frameNow() return tostring(currentFrame) end");
    EXPECT_EQ(Events(), "start:xy after-start");
    for (int i = 0; i < 8; ++i) {
        // Frames increments the counter before it ticks, so the script is given frame + 1.
        Run("currentFrame = " + std::to_string(frame + 1));
        Frames(1);
    }
    EXPECT_EQ(Events(), "start:xy after-start waited@2 stepped@3 stepped3@6 yielded@7");
    EXPECT_EQ(ErrorCount(), 0u) << Errors();
}

TEST_F(LooperTest, CoroutinesResumeInOrderAndStopEndsOne) {
    Run(R"(
        local function worker(name)
            return function() for i = 1, 3 do coroutine.step() note(name .. i) end end
        end
        a = coroutine.start(worker('a'))
        b = coroutine.start(worker('b'))
        c = coroutine.start(worker('c'))
    )");
    Frames(1);
    EXPECT_EQ(Events(), "a1 b1 c1");
    Run("coroutine.stop(b)");
    // The workers need two more frames to finish; the third proves that finished ones stay quiet.
    // The concat below starts at entry 4 to skip a1 b1 c1.
    Frames(3);
    EXPECT_EQ(Eval<std::string>("table.concat(events, ' ', 4)"), "a2 c2 a3 c3");
}

// The first coroutine raises on frame 1 and the second notes on frame 2. An error count still at 1
// after three more frames shows the failed one is not resumed.
TEST_F(LooperTest, ErrorsEndTheCoroutineAndAreLoggedWithTraceback) {
    Run(R"(
        coroutine.start(function() coroutine.step() local x = nil; note(x.y) end)
        coroutine.start(function() coroutine.step() coroutine.step() note('survivor') end)
    )");
    Frames(1);
    ASSERT_EQ(ErrorCount(), 1u);
    EXPECT_NE(Errors().find("coroutine error:"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("attempt to index local 'x'"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("stack traceback:"), std::string::npos) << Errors();
    Frames(3);
    EXPECT_EQ(Events(), "survivor");
    EXPECT_EQ(ErrorCount(), 1u);

    // Waiting outside a coroutine is a plain script error.
    EXPECT_NE(ErrorOf("coroutine.wait(1)").find("coroutine.wait must be called inside a coroutine"),
              std::string::npos);
}

// A plain table with isDone stands for the request. It is global so that a later chunk can set the
// flag the coroutine is waiting on.
TEST_F(LooperTest, WwwWaitsUntilTheRequestIsDone) {
    Run(R"(
        request = { isDone = false }
        coroutine.start(function() coroutine.www(request) note('done') end)
    )");
    Frames(3);
    EXPECT_EQ(Events(), "");
    Run("request.isDone = true");
    Frames(1);
    EXPECT_EQ(Events(), "done");
}

// At 0.25 s a frame, the 0.5 s timer fires on frames 2 and 4 and the three-frame timer on frame 3,
// hence "t f t". Frames 5 and 6 show that both stop after their repeat counts.
TEST_F(LooperTest, TimersAndValueConstructors) {
    Run(R"(
        Timer.New(function() note('t') end, 0.5, 2):Start()
        FrameTimer.New(function() note('f') end, 3, 1):Start()
    )");
    Frames(6);
    EXPECT_EQ(Events(), "t f t");
    // Writing to a value read from Vector3.zero must not alter what the next read gives, or one
    // script could corrupt the constant for the others.
    Run(R"(
        local v = Vector3.New(1, 2, 3)
        assert(v.x == 1 and v.y == 2 and v.z == 3)
        local z = Vector3.zero
        z.x = 5
        assert(Vector3.zero.x == 0)
        assert(Vector2.New(1, 2).y == 2 and Vector3.up.y == 1)
        local q = Quaternion.New()
        assert(q.w == 1 and Quaternion.identity.w == 1)
        local r = Rect.New(1, 2, 3, 4)
        assert(r.width == 3 and r.height == 4)
        local c = Color.New(1, 0, 0)
        assert(c.a == 1 and Color.clear.a == 0)
    )");
}

TEST_F(LooperTest, ClosingTheStateDropsTheLooperAndItsCoroutines) {
    Run("coroutine.start(function() while true do coroutine.step() note('tick') end end)");
    Frames(2);
    EXPECT_EQ(Events(), "tick tick");
    EXPECT_TRUE(looper.IsAlive());
    state->Close();
    EXPECT_FALSE(looper.IsAlive());
    Frames(2);  // a no-op, not a crash

    // A fresh state starts with nothing pending.
    state = std::make_unique<State>();
    state->SetBootstrapFolders(root / "persistent",
                               std::filesystem::path(RF_SOURCE_DIR) / "app/Resources/Lua");
    ASSERT_TRUE(state->Start("Bootstrap"));
    looper = Looper(*state);
    // The earlier events table and note() went with the closed state, so they are defined again.
    Run("events = {} function note(s) events[#events + 1] = s end");
    Frames(2);
    EXPECT_EQ(Events(), "");
}

TEST_F(LooperTest, LooperOfAnUnstartedStateDoesNothing) {
    State fresh;
    Looper idle(fresh);
    EXPECT_FALSE(idle.IsAlive());
    idle.Tick(1, 1, 1, 1);
    EXPECT_EQ(ErrorCount(), 0u);
}

}  // namespace
}  // namespace rf::script::test
