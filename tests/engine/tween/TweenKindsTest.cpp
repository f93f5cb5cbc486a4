/*
 * Puts tweens on local vectors, quaternions and floats through the fixture's manager, then
 * advances time with Run and checks what the tweens wrote. The rotation, jump and shake tests
 * sample the motion on its way as well as at its end, because landing correctly says nothing about
 * the path. Many expected values are worked out by hand from the start, the end and the ease. The
 * tweens write to locals of the test, so a tween must be finished or killed before its local goes
 * out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/tween/JumpTween.h"
#include "engine/tween/LookAtTween.h"
#include "engine/tween/RotateTween.h"
#include "engine/tween/ShakeTween.h"
#include "support/TweenFixture.h"

namespace rf::engine::testing {
namespace {

using TweenKindsTest = TweenFixture;

// Literal turns through the plain difference of the angles, while Shortest takes the smaller arc
// to the same facing. From 350 to 10, Literal covers -340 degrees and is at 350 - 85 = 265 after a
// quarter, while Shortest covers +20 and is at 355. From 0 to 720, Shortest has no arc left to
// cover and stands still.
TEST_F(TweenKindsTest, LiteralRotationMakesEveryTurnShortestTakesTheQuickWay) {
    struct Case {
        float startY, endY;
        ERotateMode mode;
        float yAtQuarter, yAtHalf;
    } cases[] = {
        {0, 720, ERotateMode::Literal, 180, 360},   {0, 720, ERotateMode::Shortest, 0, 0},
        {0, 370, ERotateMode::Literal, 92.5f, 185}, {0, 370, ERotateMode::Shortest, 2.5f, 5},
        {350, 10, ERotateMode::Literal, 265, 180},  {350, 10, ERotateMode::Shortest, 355, 0},
    };
    for (const auto& c : cases) {
        Quaternion q = Quaternion::Euler(0, c.startY, 0);
        RotateTween* t = manager.Rotate(RotationOf(q), {0, c.endY, 0}, 1.0f, c.mode);
        // The expected angles assume even progress. The default OutQuad would already be at 0.4375
        // of the way after a quarter of the time.
        t->SetEase(EEase::Linear);
        Run(0.25f);
        ExpectSameRotation(q, Quaternion::Euler(0, c.yAtQuarter, 0));
        Run(0.25f);
        ExpectSameRotation(q, Quaternion::Euler(0, c.yAtHalf, 0));
        Run(0.5f);
        ExpectSameRotation(q, Quaternion::Euler(0, c.endY, 0));
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(TweenKindsTest, JumpLandsOnItsEndPointAndPeaksAtItsPower) {
    struct Case {
        int jumps;
        EEase ease;
        float peakAbove;  // highest point above the straight line
    } cases[] = {{1, EEase::Linear, 3}, {2, EEase::Linear, 3}, {3, EEase::OutQuad, 3}, {0, EEase::Linear, 3}};
    // Zero jumps is a valid input and behaves as one jump, which is why the landing count below
    // uses max(1, jumps) - 1.
    for (const auto& c : cases) {
        Vector3 p{0, 0, 0};
        const Vector3 end{10, 2, 0};
        JumpTween* t = manager.Jump(PositionOf(p), end, 3.0f, c.jumps, 1.0f);
        t->SetEase(c.ease);
        std::vector<float> above;
        // Stops one step short of the full second, so the samples hold only points in flight and
        // the last step can be checked separately.
        for (int i = 1; i < 1000; ++i) {
            Run(0.001f);
            // Taking away the height of the straight line at the same eased progress leaves only
            // the hop. Halfway through a single linear jump the line is at 1 and p.y at 4, which
            // gives 3.
            above.push_back(p.y - Ease::Evaluate(c.ease, i / 1000.0f) * end.y);
        }
        int landings = 0;  // touching the line between hops; the last landing is the end itself
        for (std::size_t i = 1; i + 1 < above.size(); ++i) {
            // Strict on the left and loose on the right, so two equal lowest samples count as one
            // landing. The tolerance below allows for a touch that falls between two samples.
            if (above[i] < above[i - 1] && above[i] <= above[i + 1]) {
                ++landings;
                EXPECT_NEAR(above[i], 0.0f, 0.02f);
            }
        }
        // The peak is 3 for each jump count, so the power is the height of a hop and is not shared
        // out between hops.
        EXPECT_NEAR(*std::max_element(above.begin(), above.end()), c.peakAbove, 1e-3f) << c.jumps;
        EXPECT_EQ(landings, std::max(1, c.jumps) - 1) << c.jumps;
        Run(0.001f);
        EXPECT_EQ(p, end);
    }
}

TEST_F(TweenKindsTest, SnappedJumpOnlyEverSetsWholeNumbers) {
    Vector3 p{0.4f, 0, 0};
    manager.Jump(PositionOf(p), {7.5f, 0, 0}, 2.5f, 2, 1.0f, true);
    // Forty steps of 0.03 s make 1.2 s, so the loop also covers the finishing step and the updates
    // after it. The end 7.5 rounds to 8.
    for (int i = 0; i < 40; ++i) {
        Run(0.03f);
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    EXPECT_EQ(p, (Vector3{8, 0, 0}));
}

TEST_F(TweenKindsTest, ShakeMovesOnlyShakingAxesAndReturnsToTheStart) {
    const Vector3 start{1, 2, 3};
    Vector3 p = start;
    manager.ShakePosition(PositionOf(p), 1.0f, {2, 1, 0}, 10, 90);
    float furthest = 0;
    for (int i = 0; i < 30; ++i) {
        Run(1.0f / 30.0f);
        EXPECT_EQ(p.z, 3.0f);
        furthest = std::max(furthest, (p - start).Magnitude());
    }
    EXPECT_GT(furthest, 0.5f);
    // The strengths 2 and 1 would allow an offset of about 2.24 if both axes peaked together. The
    // bound of 2 shows that the length of the whole offset is limited by the strongest axis.
    EXPECT_LE(furthest, 2.0f + 1e-4f);
    EXPECT_EQ(p, start);

    // The path is continuous all the way home: no snap back at the end.
    p = start;
    // Without fading, the last swing is as large as the first, which makes a jump at the end
    // easiest to notice.
    manager.ShakePosition(PositionOf(p), 1.0f, {1, 1, 1}, 10, 0, false, false);
    float largestStep = 0;
    for (int i = 0; i < 1000; ++i) {
        Vector3 before = p;
        Run(0.001f);
        largestStep = std::max(largestStep, (p - before).Magnitude());
    }
    EXPECT_EQ(p, start);
    EXPECT_LT(largestStep, 0.05f);  // a swing of at most 2 units over 0.1 s moves 0.02 per millisecond
}

TEST_F(TweenKindsTest, ShakePathsAreReproducibleFromTheSeedAndFadeOut) {
    // Seeds the manager right before creating the shake, so its swings depend on this seed and not
    // on earlier draws. The swings are copied before the kill, and the kill comes before the
    // return because the tween refers to the local p.
    auto swings = [&](std::uint32_t seed, bool fadeOut, float randomness) {
        manager.SetRandomSeed(seed);
        Vector3 p;
        ShakeTween* t = manager.ShakePosition(PositionOf(p), 2.0f, {1, 1, 1}, 5, randomness, false, fadeOut);
        Run(0.01f);
        auto result = t->Swings();
        t->Kill();
        return result;
    };
    auto a = swings(7, true, 90);
    auto b = swings(7, true, 90);
    auto c = swings(8, true, 90);
    ASSERT_EQ(a.size(), 9u);  // 5 per second over 2 s: ten stretches between the start and the start
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
    EXPECT_NE(a[0], c[0]);
    for (std::size_t i = 1; i < a.size(); ++i) EXPECT_LT(a[i].Magnitude(), a[i - 1].Magnitude());

    auto steady = swings(7, false, 0);
    for (std::size_t i = 1; i < steady.size(); ++i) {
        EXPECT_NEAR(steady[i].Magnitude(), 1.0f, 1e-4f);
        ExpectNear(steady[i], -steady[i - 1]);  // no randomness: straight back and forth
    }
}

// Snapping applies even when nothing shakes: 1.25 is written as 1, and the end keeps the rounded
// value instead of going back to 1.25.
TEST_F(TweenKindsTest, SnappedShakeWithoutStrengthStaysPut) {
    Vector3 p{1.25f, 0, 0};
    manager.ShakePosition(PositionOf(p), 0.5f, {0, 0, 0}, 10, 90, true);
    Run(0.1f);
    EXPECT_EQ(p, (Vector3{1, 0, 0}));
    Run(0.5f);
    EXPECT_EQ(p, (Vector3{1, 0, 0}));
}

TEST_F(TweenKindsTest, LookAtEndsFacingThePoint) {
    const Vector3 position{1, 0, 1};
    Quaternion q = Quaternion::Euler(0, 90, 0);
    LookAtTween* t = manager.LookAt(
        RotationOf(q), [&] { return position; }, {4, 4, 1}, 1.0f);
    Run(0.5f);
    Vector3 halfway = q * Vector3::Forward();
    EXPECT_GT(halfway.y, 0.05f);
    EXPECT_LT(halfway.y, 0.8f);
    Run(0.5f);
    // From (1, 0, 1) to (4, 4, 1) is (3, 4, 0), which has length 5 and so gives the direction
    // (0.6, 0.8, 0).
    ExpectNear(q * Vector3::Forward(), Vector3{0.6f, 0.8f, 0}, 1e-4f);
    EXPECT_FALSE(t->IsActive());

    // A point at the viewer's own position gives no direction to face, so the rotation must stay
    // as it was.
    Quaternion still = Quaternion::Euler(10, 20, 30);
    manager.LookAt(
        RotationOf(still), [&] { return position; }, position, 1.0f);
    Run(1.0f);
    ExpectSameRotation(still, Quaternion::Euler(10, 20, 30));
}

TEST_F(TweenKindsTest, ScaleAndValueHelpers) {
    Vector3 s{1, 2, 3};
    manager.Scale(PositionOf(s), 2.0f, 0.5f);
    float counter = 0;
    FloatTween* timer = manager.To(NumberOf(counter), 5, 0.5f);
    FloatTween* silent = manager.Value(5, 0, 0.5f);
    // Keeps the tween alive after it completes, so that its value can still be read. It has no
    // setter, so CurrentValue is the only way to see its result.
    silent->SetAutoKill(false);
    Run(0.5f);
    EXPECT_EQ(s, (Vector3{2, 2, 2}));
    EXPECT_EQ(counter, 5.0f);
    EXPECT_EQ(timer->StartValue(), 0.0f);
    EXPECT_EQ(silent->CurrentValue(), 0.0f);
}

}  // namespace
}  // namespace rf::engine::testing
