/*
 * Checks how the manager owns tweens: when they are stepped, killed, released and reused, and what
 * happens when a setter, a callback or a target's owner fails. A kill takes effect at once, but
 * the object is released only by the manager's next update, so several tests call Run(0) just to
 * get that release. The two flags of Init turn on recycling and safe mode. Tweens are stepped in
 * the order they were created, and several expectations depend on that order. The last test uses
 * real engines to show that the manager's state does not carry over from one to the next.
 */
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "support/TweenFixture.h"

namespace rf::engine::testing {
namespace {

using TweenManagerTest = TweenFixture;

// A pooled tween comes back at the same address, so comparing pointers cannot tell its lives
// apart. The Ref taken in the first life must go on reading as gone while the second life is
// running.
TEST_F(TweenManagerTest, RecycledTweensComeBackFreshAndOldHandlesReadGone) {
    manager.Init(true, true);
    float a = 0;
    int oldCompletions = 0;
    FloatTween* first = manager.Value(0, 1, 1, [&](float v) { a = v; });
    first->SetEase(EEase::InQuad)->SetLoops(3)->OnComplete([&] { ++oldCompletions; });
    Ref<Tween> oldHandle(first);
    first->Kill();
    EXPECT_FALSE(oldHandle.IsGone());  // readable until the manager's next update
    EXPECT_FALSE(oldHandle->IsActive());
    Run(0.1f);
    EXPECT_TRUE(oldHandle.IsGone());
    EXPECT_EQ(manager.PooledCount(), 1);

    Vector3 p;
    manager.Move(PositionOf(p), {1, 1, 1}, 1);  // another kind leaves the pooled value tween alone
    EXPECT_EQ(manager.PooledCount(), 1);

    float b = 0;
    FloatTween* second = manager.Value(10, 20, 1, [&](float v) { b = v; });
    EXPECT_EQ(second, first);
    EXPECT_EQ(manager.PooledCount(), 0);
    EXPECT_TRUE(oldHandle.IsGone());
    Ref<Tween> newHandle(second);
    EXPECT_FALSE(newHandle.IsGone());
    EXPECT_TRUE(second->IsPlaying());
    // The first life had InQuad and three loops, so the default ease and the single loop show that
    // its settings were cleared.
    EXPECT_EQ(second->GetEase(), Ease::DEFAULT);
    EXPECT_EQ(second->Loops(), 1);
    Run(1.0f);
    EXPECT_EQ(b, 20.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(oldCompletions, 0);  // the previous life's callbacks went with it
    // A step of no length is enough to release the tween that completed in the update before.
    Run(0.0f);
    EXPECT_TRUE(newHandle.IsGone());
}

TEST_F(TweenManagerTest, WithoutRecyclingKilledTweensAreFreed) {
    struct Case {
        bool recycle, recyclable;
        int pooled;
    } cases[] = {{false, true, 0}, {true, false, 0}, {true, true, 1}};
    // Pooling needs both the manager's recycling and the tween's own consent. If either is off the
    // count stays 0, yet the handle reads gone in each case.
    for (const auto& c : cases) {
        manager.Reset();
        manager.Init(c.recycle, true);
        Sequence* s = manager.NewSequence();
        s->SetRecyclable(c.recyclable);
        Ref<Tween> handle(s);
        s->Kill();
        Run(0);
        EXPECT_TRUE(handle.IsGone());
        EXPECT_EQ(manager.PooledCount(), c.pooled);
    }
}

TEST_F(TweenManagerTest, RecycledSequenceTakesItsTweensToThePool) {
    manager.Init(true, true);
    Sequence* s = manager.NewSequence();
    // Append and Join put both values side by side, so the sequence lasts one second and the
    // two-second step finishes it.
    s->Append(manager.Value(0, 1, 1))->Join(manager.Value(0, 1, 1));
    Run(2);
    EXPECT_EQ(manager.ActiveCount(), 0);
    EXPECT_EQ(manager.PooledCount(), 0);  // finished this update, released at the next
    Run(0);
    // The sequence and its two children make three. The children are released together with the
    // sequence that owns them.
    EXPECT_EQ(manager.PooledCount(), 3);
    Sequence* again = manager.NewSequence();
    EXPECT_EQ(again, s);
    EXPECT_EQ(again->ElementCount(), 0u);
    // A sequence starts out Linear, unlike a single tween, whose default is OutQuad.
    EXPECT_EQ(again->GetEase(), EEase::Linear);
}

TEST_F(TweenManagerTest, SafeModeKillsATweenWhoseOwnerDiedAndTheRestGoOn) {
    auto owner = std::make_shared<LifeToken>();
    Vector3 doomed, fine;
    Vector3Tween* a = manager.Move(PositionOf(doomed, owner), {1, 0, 0}, 1);
    manager.Move(PositionOf(fine), {1, 0, 0}, 1);
    Run(0.5f);
    Vector3 before = doomed;
    // The token stands for the owner's life. The vector itself still exists here, which lets the
    // test see whether a write still reaches it.
    owner->alive = false;
    Run(0.25f);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(doomed, before);  // never touched once its owner is gone
    EXPECT_TRUE(Logged(ELogLevel::Warning, "was destroyed"));
    Run(0.25f);
    EXPECT_EQ(fine, (Vector3{1, 0, 0}));
}

// The token dies before the first step, so npc never leaves the origin. The dead child keeps its
// place in the timeline: the camera is up after one second and back after two, as if nothing had
// failed.
TEST_F(TweenManagerTest, ADeadTargetInsideASequenceLeavesTheRestOfItRunning) {
    auto owner = std::make_shared<LifeToken>();
    Vector3 npc, camera;
    Sequence* s = manager.NewSequence();
    s->Append(manager.Move(PositionOf(npc, owner), {5, 0, 0}, 1));
    s->Join(manager.Move(PositionOf(camera), {0, 5, 0}, 1));
    s->Append(manager.Move(PositionOf(camera), {0, 0, 0}, 1));
    owner->alive = false;
    Run(1.0f);
    EXPECT_EQ(npc, (Vector3{0, 0, 0}));
    EXPECT_EQ(camera, (Vector3{0, 5, 0}));
    EXPECT_TRUE(s->IsActive());
    Run(1.0f);
    EXPECT_EQ(camera, (Vector3{0, 0, 0}));
    EXPECT_TRUE(s->IsComplete());
}

TEST_F(TweenManagerTest, AThrowingSetterIsKilledQuietlyInSafeModeAndRethrownOtherwise) {
    for (bool safe : {true, false}) {
        manager.Reset();
        manager.Init(false, safe);
        capture.Clear();
        float fine = 0;
        // Created before the good tween and therefore stepped before it. The checks on fine depend
        // on this order.
        FloatTween* bad = manager.Value(0, 1, 1, [](float) { throw std::runtime_error("no such material"); });
        manager.Value(0, 1, 1, [&](float v) { fine = v; })->SetEase(EEase::Linear);
        if (safe) {
            EXPECT_NO_THROW(Run(0.5f));
            EXPECT_NEAR(fine, 0.5f, 1e-6f);
        } else {
            // Out of Update at once: the tweens after it miss this frame.
            EXPECT_THROW(Run(0.5f), std::runtime_error);
            EXPECT_EQ(fine, 0.0f);
        }
        EXPECT_FALSE(bad->IsActive());
        EXPECT_TRUE(Logged(ELogLevel::Warning, "no such material"));
        Run(0.5f);  // the manager carries on either way
        // In safe mode the good tween got both half-second steps and is at 1. Otherwise the
        // exception cost it the first step, so it has only reached 0.5.
        EXPECT_EQ(fine, safe ? 1.0f : 0.5f);
    }
}

TEST_F(TweenManagerTest, CompletionRunsOnceAfterTheFinalValueAndThrowingCallbacksAreContained) {
    float value = 0;
    std::vector<float> seenAtCompletion;
    int second = 0;
    FloatTween* t = manager.Value(0, 8, 1, [&](float v) { value = v; });
    // Without auto-kill the tween stays with the manager after completing, so the later updates
    // would show a callback that ran twice.
    t->SetAutoKill(false)->OnComplete([&] {
        seenAtCompletion.push_back(value);
        throw std::runtime_error("script error");
    });
    manager.Value(0, 1, 1)->OnComplete([&] { ++second; });
    // Five steps of 0.6 s pass the end on the second one. The single 8 in the journal shows that
    // the final value was written before the callback ran, and that it ran once.
    Run(0.6f, 5);
    EXPECT_EQ(seenAtCompletion, (std::vector<float>{8.0f}));
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(Logged(ELogLevel::Error, "script error"));
}

TEST_F(TweenManagerTest, KillingFromInsideCallbacksIsSafe) {
    float a = 0, b = 0, c = 0;
    FloatTween* tb = nullptr;
    FloatTween* ta = manager.Value(0, 1, 0.5f, [&](float v) { a = v; });
    tb = manager.Value(0, 1, 1, [&](float v) { b = v; });
    // tb was stepped in the first update but must not be in the second, so b has to keep the value
    // it had before ta completed.
    ta->OnComplete([&] { tb->Kill(); });  // tb comes later in this same update
    FloatTween* tc = manager.Value(0, 1, 1, [&](float v) { c = v; });
    tc->OnUpdate([&] { tc->Kill(); });  // kills itself while being stepped
    Run(0.25f);
    float bBefore = b;
    EXPECT_GT(c, 0.0f);
    EXPECT_FALSE(tc->IsActive());
    Run(0.25f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FALSE(tb->IsActive());
    EXPECT_EQ(b, bBefore);
    Run(1.0f);
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, ASequenceKilledByItsOwnCallbackStopsThere) {
    float x = 0;
    int created = 0;
    Sequence* s = manager.NewSequence();
    // The callback sits at time zero, ahead of the appended value. The half-second step would
    // reach both, so x staying 0 shows that the sequence stops right after the kill.
    s->AppendCallback([&] {
        s->Kill();
        manager.Value(0, 1, 1)->OnComplete([&] { ++created; });  // made while the manager steps
    });
    s->Append(manager.Value(0, 1, 1, [&](float v) { x = v; }));
    Run(0.5f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_FALSE(s->IsActive());
    // Only the tween made inside the callback is left. Adding one while the manager is stepping
    // must neither lose it nor disturb the update.
    EXPECT_EQ(manager.ActiveCount(), 1);
    Run(1.0f);
    EXPECT_EQ(created, 1);
}

TEST_F(TweenManagerTest, KillAllAndReentrantUpdateFromACallback) {
    std::vector<float> values(3, 0);
    for (int i = 0; i < 3; ++i) manager.Value(0, 1, 1, [&, i](float v) { values[i] = v; });
    manager.Value(0, 1, 0.1f)->OnComplete([&] {
        manager.Update(1, 1);             // ignored: already updating
        EXPECT_EQ(manager.KillAll(), 4);  // the three and this one, complete but not yet killed
    });
    Run(0.2f);
    EXPECT_EQ(manager.ActiveCount(), 0);
    EXPECT_TRUE(Logged(ELogLevel::Warning, "inside its own update"));
    Run(1.0f);
    // One step of 0.2 s brings an OutQuad value to 0.36. Had the nested update of a whole second
    // been carried out, these would have reached 1.
    for (float v : values) EXPECT_LT(v, 1.0f);
}

TEST_F(TweenManagerTest, PerTargetControl) {
    int material = 0, other = 0;
    float r = 0, g = 0;
    manager.Value(0, 1, 1, [&](float v) { r = v; })->SetTarget(&material)->SetEase(EEase::Linear);
    manager.Value(0, 1, 1, [&](float v) { g = v; })->SetTarget(&other)->SetEase(EEase::Linear);
    // The calls by target return how many tweens they affected, here one of the two.
    EXPECT_EQ(manager.Pause(&material), 1);
    EXPECT_EQ(manager.PlayingCount(), 1);
    Run(0.5f);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(manager.Play(&material), 1);
    Run(0.25f);
    // The half second spent paused does not count, so r is at 0.25 and not at 0.75.
    EXPECT_NEAR(r, 0.25f, 1e-6f);
    EXPECT_EQ(manager.Kill(&other, true), 1);
    EXPECT_EQ(g, 1.0f);
    EXPECT_EQ(manager.ActiveCount(), 1);
    // One tween is still active here, so the 0 shows that a null target matches nothing rather
    // than everything.
    EXPECT_EQ(manager.Kill(nullptr), 0);
}

TEST_F(TweenManagerTest, ResetForgetsEverything) {
    // Both flags are the opposite of what Reset restores, so the last two checks cannot pass by
    // accident.
    manager.Init(true, false);
    manager.Value(0, 1, 1);
    manager.Value(0, 1, 1)->Kill();
    // Moves the killed tween into the pool, which gives Reset one active and one pooled tween to
    // clear.
    Run(0);
    manager.Reset();
    EXPECT_EQ(manager.ActiveCount(), 0);
    EXPECT_EQ(manager.PooledCount(), 0);
    EXPECT_FALSE(manager.Recycling());
    EXPECT_TRUE(manager.SafeMode());
}

TEST(TweenManagerOfARun, EachEngineStepsItsOwnAfterTheComponentUpdates) {
    Settings settings;
    settings.clock = EClockMode::Fixed;
    settings.fps = 10;
    float value = 0;
    {
        // The inner scope ends this engine before the next one is made. The value lives outside it
        // because the tween's setter refers to it.
        Engine engine(settings);
        TweenManager::Instance().Init(true, false);
        TweenManager::Instance().Value(0, 1, 1, [&](float v) { value = v; });
        engine.Step();
        // At 10 frames per second a step is 0.1 s, which OutQuad turns into 0.19.
        EXPECT_GT(value, 0.0f);  // a tenth of the way in, eased
        EXPECT_EQ(TweenManager::Instance().ActiveCount(), 1);
    }
    const float left = value;
    Engine next(settings);
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0);
    EXPECT_FALSE(TweenManager::Instance().Recycling());
    // If the first engine's tween had survived, this step would move value again.
    next.Step();
    EXPECT_EQ(value, left);
}

}  // namespace
}  // namespace rf::engine::testing
