/*
 * Builds tween sequences through TweenPack and checks their length and the pose they leave on a
 * target transform. A test takes an empty sequence, adds steps by kind, calls Play and then moves
 * the tween clock with Advance. The tween manager is shared state, so the fixture resets it around
 * each test. Sequences start with a hold of 0.1 s, which counts in the expected durations and
 * times.
 */
#include "client/bridge/TweenPack.h"

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace rf {
namespace {

class TweenPackTest : public ::testing::Test {
  protected:
    TweenPackTest() {
        engine::TweenManager::Instance().Reset();
        TweenPack::Init();
        target_ = engine::GameObject::Create("Target")->transform();
    }
    // The reset runs before the engine_ member is destroyed, so the tweens are dropped while their
    // target's engine still exists.
    ~TweenPackTest() override { engine::TweenManager::Instance().Reset(); }
    // Runs the library's clock forward in 0.05 s steps.
    void Advance(float seconds) {
        // The small margin absorbs the rounding error that builds up in t; without it the loop
        // could run one update too many.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f)
            engine::TweenManager::Instance().Update(0.05f, 0.05f);
    }

    engine::Engine engine_;
    engine::Transform* target_;
};

TEST_F(TweenPackTest, EmptySequenceIsPausedAndHoldsATenthOfASecond) {
    auto* seq = TweenPack::GetEmptySequence();
    EXPECT_FALSE(seq->IsPlaying());
    EXPECT_NEAR(seq->Duration(), 0.1f, 1e-5f);
    // The second argument is the duration: the timer lasts 2 s, not 3.
    auto* timer = TweenPack::GetEmptyTween(3.0f, 2.0f);
    EXPECT_FALSE(timer->IsPlaying());
    EXPECT_NEAR(timer->Duration(), 2.0f, 1e-5f);
}

TEST_F(TweenPackTest, AddKindsPlaceStepsAndCountingTimeNeverJoins) {
    auto* seq = TweenPack::GetEmptySequence();                                                // 0.1
    TweenPack::DoMove(seq, target_, 1, 0, 0, 1.0f, static_cast<int>(ETweenAddKind::Append));  // 0.1 .. 1.1
    TweenPack::DoCountingTime(seq, 0.5f, 1.0f,
                              static_cast<int>(ETweenAddKind::Join));  // appended: 1.1 .. 1.6
    EXPECT_NEAR(seq->Duration(), 1.6f, 1e-4f) << "a counting step with Join is appended";
    TweenPack::DoMove(seq, target_, 1, 5, 0, 0.3f,
                      static_cast<int>(ETweenAddKind::Join));  // joins: 1.1 .. 1.4
    EXPECT_NEAR(seq->Duration(), 1.6f, 1e-4f) << "a move with Join runs beside the previous step";
    TweenPack::DoCountingTime(seq, 0.4f, 1.0f, static_cast<int>(ETweenAddKind::Prepend));  // all shift by 0.4
    EXPECT_NEAR(seq->Duration(), 2.0f, 1e-4f);
    TweenPack::DoMove(seq, target_, 9, 9, 9, 0.2f, 7);  // any other kind prepends
    EXPECT_NEAR(seq->Duration(), 2.2f, 1e-4f);

    seq->Play();
    // Runs past the full 2.2 s. After both prepends, the move to (1, 0, 0) runs from 0.7 to 1.7
    // and the joined move to (1, 5, 0) from 1.7 to 2.0, so the latter decides the final position.
    Advance(2.3f);
    auto p = target_->position();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 1e-3f);
}

TEST_F(TweenPackTest, RotationTakesTheAnglesLiterally) {
    auto* seq = TweenPack::GetEmptySequence();
    TweenPack::DoRotate(seq, target_, 0, 450, 0, 1.0f, static_cast<int>(ETweenAddKind::Append));
    seq->Play();
    Advance(0.1f + 0.5f);
    // Half way in time (three quarters of the way with the default out-quad ease) through a literal
    // 450-degree turn is 337.5 degrees; a shortest-path turn to 90 would be at 67.5.
    EXPECT_NEAR(target_->eulerAngles().y, 337.5f, 0.5f);
    Advance(1.0f);
    // The finished turn of 450 degrees reads back as 450 - 360 = 90.
    EXPECT_NEAR(target_->eulerAngles().y, 90.0f, 0.5f);
}

TEST_F(TweenPackTest, LookAtAndShakeEndWhereTheyShould) {
    auto* seq = TweenPack::GetEmptySequence();
    TweenPack::DoLookAt(seq, target_, 0, 0, 10, 0.5f, static_cast<int>(ETweenAddKind::Append));
    TweenPack::DoShake(seq, target_, 0.5f, 1, 1, 0, 10, 90, static_cast<int>(ETweenAddKind::Append));
    seq->Play();
    // The whole sequence lasts 0.1 + 0.5 + 0.5 = 1.1 s, so both steps are finished here.
    Advance(1.2f);
    auto forward = target_->TransformDirection({0, 0, 1});
    EXPECT_NEAR(forward.z, 1.0f, 1e-3f);
    EXPECT_NEAR(target_->position().x, 0.0f, 1e-3f) << "a shake returns to where it started";
}

TEST_F(TweenPackTest, NilTargetsAndSequencesAreRefusedWithoutOrphanTweens) {
    auto* seq = TweenPack::GetEmptySequence();
    int before = engine::TweenManager::Instance().ActiveCount();
    EXPECT_THROW(TweenPack::DoMove(seq, nullptr, 0, 0, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(TweenPack::DoMove(nullptr, target_, 0, 0, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(TweenPack::DoCountingTime(nullptr, 1, 1, 1), std::invalid_argument);
    // An unchanged count shows that the refused calls left no tween behind in the manager.
    EXPECT_EQ(engine::TweenManager::Instance().ActiveCount(), before);
}

}  // namespace
}  // namespace rf
