/*
 * Covers the ease curves and the life of a single tween: delay, start, loops, pause, restart,
 * completion and kill. Most tests create a value tween whose setter writes a local, advance it by
 * exact amounts of time and compare the result with numbers worked out by hand. Linear ease is set
 * where the value should follow the time directly. Auto-kill is turned off where a tween is still
 * needed after it completes, since by default completing also kills it.
 */
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TweenFixture.h"

namespace rf::engine::testing {
namespace {

using TweenTest = TweenFixture;

TEST(EaseTest, EndsAreExactAndMidpointsFollowTheirCurves) {
    // Walks the enum by number, so it relies on the values being consecutive from 0 with
    // InOutBounce last. A curve added after that one would not be checked here.
    for (int e = 0; e <= static_cast<int>(EEase::InOutBounce); ++e) {
        auto ease = static_cast<EEase>(e);
        EXPECT_EQ(Ease::Evaluate(ease, 0.0f), 0.0f) << e;
        EXPECT_EQ(Ease::Evaluate(ease, 1.0f), 1.0f) << e;
        // Times outside 0 to 1 are clamped, so a step past the end cannot carry a value beyond it.
        EXPECT_EQ(Ease::Evaluate(ease, -3.0f), 0.0f) << e;
        EXPECT_EQ(Ease::Evaluate(ease, 7.0f), 1.0f) << e;
    }
    struct Case {
        EEase ease;
        float t, expected;
    } cases[] = {
        {EEase::Linear, 0.25f, 0.25f},     {EEase::InQuad, 0.5f, 0.25f},    {EEase::OutQuad, 0.5f, 0.75f},
        {EEase::InOutQuad, 0.25f, 0.125f}, {EEase::InOutQuad, 0.5f, 0.5f},  {EEase::InOutSine, 0.5f, 0.5f},
        {EEase::InSine, 0.5f, 0.29289f},   {EEase::OutCubic, 0.5f, 0.875f},
    };
    // The expected values come straight from the formulas: InOutQuad at 0.25 is 2 * 0.0625 =
    // 0.125, OutCubic at 0.5 is 1 - 0.125 = 0.875, and InSine at 0.5 is 1 - cos(45 degrees) =
    // 0.29289.
    for (const auto& c : cases) {
        EXPECT_NEAR(Ease::Evaluate(c.ease, c.t), c.expected, 1e-4f)
            << static_cast<int>(c.ease) << " at " << c.t;
    }
    // Back curves overshoot the end before settling on it.
    float peak = 0;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, Ease::Evaluate(EEase::OutBack, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    EXPECT_EQ(Ease::DEFAULT, EEase::OutQuad);
}

TEST_F(TweenTest, ValueTweenPassesTheEasedMidpointAndLandsExactlyOnItsEnd) {
    float value = -1;
    // Ends whose difference does not round-trip: start + (end - start) * 1 misses 1.4f.
    FloatTween* t = manager.Value(0.3f, 1.4f, 1.0f, [&](float v) { value = v; });
    EXPECT_TRUE(t->IsPlaying());
    EXPECT_EQ(t->GetEase(), EEase::OutQuad);
    Run(0.5f);
    // OutQuad has covered three quarters of the way at half time, so the value is 0.3 + 0.825 =
    // 1.125.
    EXPECT_NEAR(value, 0.3f + 1.1f * 0.75f, 1e-6f);
    EXPECT_NEAR(t->Elapsed(), 0.5f, 1e-6f);
    Run(0.5f);
    EXPECT_EQ(value, 1.4f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsActive());  // killed automatically on completion
}

TEST_F(TweenTest, FrameSizedStepsFinishOnTheLastFrameOfTheDuration) {
    // 0.02f is a little under 1/50: fifty of them fall just short of one second.
    float value = 0;
    FloatTween* t = manager.Value(0, 10, 1.0f, [&](float v) { value = v; });
    t->SetEase(EEase::Linear)->SetAutoKill(false);
    Run(0.02f, 49);
    EXPECT_FALSE(t->IsComplete());
    EXPECT_NEAR(value, 9.8f, 1e-3f);
    // The fiftieth step must complete the tween although the summed time is slightly short.
    // Without some tolerance it would take one more frame.
    Run(0.02f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(value, 10.0f);
}

// The start value is read when the motion begins and not when the tween is created. After 0.6 s
// the delay of 0.5 s is over, and a tenth of the way from 2 to 3 gives 2.1. Reading the start at
// creation would have given 1.2.
TEST_F(TweenTest, MoveStartsFromWhereTheTargetIsWhenItBeginsAfterItsDelay) {
    Vector3 p{1, 0, 0};
    Vector3Tween* t = manager.Move(PositionOf(p), {3, 0, 0}, 1.0f);
    t->SetEase(EEase::Linear)->SetDelay(0.5f);
    Run(0.4f);
    EXPECT_FALSE(t->HasStarted());
    EXPECT_EQ(p, (Vector3{1, 0, 0}));
    p = {2, 0, 0};  // something else moved it during the delay
    Run(0.2f);      // 0.1 s into the motion
    EXPECT_EQ(t->StartValue(), (Vector3{2, 0, 0}));
    ExpectNear(p, {2.1f, 0, 0});
    Run(1.0f);
    EXPECT_EQ(p, (Vector3{3, 0, 0}));
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteOnceAfterTheLastPass) {
    struct Case {
        ELoopType type;
        float atOnePointTwoFive, atEnd;
    } cases[] = {{ELoopType::Restart, 2.5f, 10.0f}, {ELoopType::Yoyo, 7.5f, 0.0f}};
    // At 1.25 s the tween is a quarter into its second pass. Restart runs forward again and is at
    // 2.5, while Yoyo runs back from 10 and is at 7.5. With two passes Yoyo finishes where it
    // began.
    for (const auto& c : cases) {
        float value = -1;
        int completions = 0;
        FloatTween* t = manager.Value(0, 10, 1.0f, [&](float v) { value = v; });
        t->SetEase(EEase::Linear)->SetLoops(2, c.type)->OnComplete([&] { ++completions; });
        Run(1.25f);
        EXPECT_NEAR(value, c.atOnePointTwoFive, 1e-4f);
        EXPECT_EQ(t->CompletedLoops(), 1);
        // The end of a pass is not a completion, so the callback waits for the last one.
        EXPECT_EQ(completions, 0);
        Run(1.0f);
        EXPECT_EQ(value, c.atEnd);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(t->CompletedLoops(), 2);
    }
}

TEST_F(TweenTest, EndlessLoopsNeverCompleteUntilTold) {
    float value = 0;
    FloatTween* t = manager.Value(0, 1, 0.5f, [&](float v) { value = v; });
    t->SetEase(EEase::Linear)->SetLoops(-1);
    Run(0.1f, 1000);
    EXPECT_TRUE(t->IsPlaying());
    // A thousand steps of 0.1 s make 100 s, which is 200 passes of half a second. Rounding errors
    // must not add up to a lost or an extra pass.
    EXPECT_EQ(t->CompletedLoops(), 200);
    EXPECT_TRUE(std::isinf(t->Duration(true)));
    // Complete has to work even though the total duration is infinite, and it leaves the value at
    // the end of a pass.
    t->Complete();
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, PauseHoldsPlayResumesRestartGoesBackToTheStart) {
    float value = 0;
    FloatTween* t = manager.Value(0, 10, 1.0f, [&](float v) { value = v; });
    t->SetEase(EEase::Linear)->SetAutoKill(false);
    Run(0.5f);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    Run(0.3f);
    // The 0.3 s spent paused is not made up later: 0.5 s before and 0.25 s after the pause give
    // 7.5.
    EXPECT_NEAR(value, 5.0f, 1e-5f);
    t->Play();
    Run(0.25f);
    EXPECT_NEAR(value, 7.5f, 1e-5f);
    t->Restart();
    // Restart writes the start value at once, without waiting for the next update.
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(t->Elapsed(), 0.0f);
    Run(1.0f);
    EXPECT_EQ(value, 10.0f);
    t->Play();  // complete: stays complete until restarted
    EXPECT_FALSE(t->IsPlaying());
    t->Restart();
    EXPECT_TRUE(t->IsPlaying());
}

TEST_F(TweenTest, CreatedPausedWaitsForPlay) {
    float value = 3;
    FloatTween* t = manager.Value(3, 0, 1.0f, [&](float v) { value = v; });
    t->Pause();
    Run(2.0f);
    EXPECT_EQ(value, 3.0f);
    // The value alone would not show this, because a started tween would also begin by writing 3.
    EXPECT_FALSE(t->HasStarted());
    t->Play();
    Run(2.0f);
    EXPECT_EQ(value, 0.0f);
}

TEST_F(TweenTest, UnscaledTweensUseUnscaledTime) {
    float scaled = 0, unscaled = 0;
    manager.Value(0, 1, 1.0f, [&](float v) { scaled = v; })->SetEase(EEase::Linear);
    manager.Value(0, 1, 1.0f, [&](float v) { unscaled = v; })->SetEase(EEase::Linear)->SetUpdate(true);
    // The first argument is scaled time and the second is unscaled. SetUpdate(true) makes a tween
    // follow the second.
    manager.Update(0.0f, 0.5f);  // game paused, real time goes on
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-6f);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEndAndReportsItPlainKillDoesNot) {
    float a = 0, b = 0;
    int doneA = 0, doneB = 0, killedA = 0;
    FloatTween* ta = manager.Value(0, 4, 1.0f, [&](float v) { a = v; });
    ta->OnComplete([&] { ++doneA; })->OnKill([&] { ++killedA; });
    FloatTween* tb = manager.Value(0, 4, 1.0f, [&](float v) { b = v; });
    tb->OnComplete([&] { ++doneB; });
    Run(0.1f);
    // Completing by kill writes the final value and runs the completion callback and the kill
    // callback, all before the call returns.
    ta->Kill(true);
    tb->Kill();
    EXPECT_EQ(a, 4.0f);
    EXPECT_EQ(doneA, 1);
    EXPECT_EQ(killedA, 1);
    EXPECT_LT(b, 4.0f);
    EXPECT_EQ(doneB, 0);
    ta->Kill(true);  // again: nothing more happens
    EXPECT_EQ(killedA, 1);
    EXPECT_EQ(doneA, 1);
}

TEST_F(TweenTest, ZeroAndInvalidDurationsFinishOnTheFirstStep) {
    // NaN needs its own case because each ordered comparison with it is false, so a test such as
    // duration < 0 would let it through.
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        float value = 0;
        FloatTween* t = manager.Value(0, 2, duration, [&](float v) { value = v; });
        // Endless loops over a duration of zero could never come to an end by counting passes, so
        // the tween must finish on its first step instead.
        t->SetLoops(-1);
        EXPECT_EQ(t->Duration(), 0.0f);
        Run(0.01f);
        EXPECT_EQ(value, 2.0f) << duration;
        EXPECT_TRUE(t->IsComplete());
    }
}

// A missing getter or setter is reported where the tween is created, not later in the middle of an
// update. The refused tween must not stay registered, hence the count of 0.
TEST_F(TweenTest, MissingAccessorsAreRefusedAtCreation) {
    Vector3 p;
    EXPECT_THROW(manager.Move({nullptr, [&](Vector3 v) { p = v; }, {}}, {1, 1, 1}, 1), std::invalid_argument);
    EXPECT_THROW(manager.Move({[&] { return p; }, nullptr, {}}, {1, 1, 1}, 1), std::invalid_argument);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

}  // namespace
}  // namespace rf::engine::testing
