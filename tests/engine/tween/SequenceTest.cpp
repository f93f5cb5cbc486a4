#include "engine/tween/Sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TweenFixture.h"

namespace rf::engine::testing {
namespace {

using SequenceTest = TweenFixture;

// A point moved along x and y by separate tweens, all linear so positions are easy to read.
class SequenceTimeline : public TweenFixture {
  protected:
    TweenAccessor<float> Axis(float Vector3::*axis) {
        return {[this, axis] { return point.*axis; }, [this, axis](float v) { point.*axis = v; }, {}};
    }
    FloatTween* X(float end, float duration) { return Linear(manager.To(Axis(&Vector3::x), end, duration)); }
    FloatTween* Y(float end, float duration) { return Linear(manager.To(Axis(&Vector3::y), end, duration)); }
    static FloatTween* Linear(FloatTween* t) {
        t->SetEase(EEase::Linear);
        return t;
    }
    // Moves the sequence's clock to an absolute time.
    void At(float seconds) {
        Run(seconds - clock);
        clock = seconds;
    }

    Vector3 point;
    float clock = 0;
};

TEST_F(SequenceTimeline, AppendJoinAndPrependLayOutTheTimeline) {
    float waited = -1;
    Sequence* s = manager.NewSequence();
    s->Append(X(10, 1));                                               // 0..1 after the prepend: 1..2
    s->Join(Y(5, 2));                                                  // with the x move:         1..3
    s->Append(X(20, 1));                                               // after the longest:       3..4
    s->Prepend(manager.Value(0, 1, 1, [&](float v) { waited = v; }));  // 0..1
    EXPECT_FLOAT_EQ(s->Duration(), 4.0f);

    At(0.5f);
    EXPECT_GT(waited, 0.0f);
    ExpectNear(point, {0, 0, 0});
    At(1.5f);
    ExpectNear(point, {5, 1.25f, 0});
    At(2.5f);
    ExpectNear(point, {10, 3.75f, 0});
    At(3.5f);  // the second x move started from where the first ended
    ExpectNear(point, {15, 5, 0});
    At(4.0f);
    EXPECT_EQ(point, (Vector3{20, 5, 0}));
    EXPECT_TRUE(s->IsComplete());
    EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTimeline, JoinRunsWithTheStepAddedLast) {
    struct Case {
        std::string name;
        std::function<void(Sequence*)> build;
        float duration;
        float yStartsAt;
    } cases[] = {
        {"join after append", [&](Sequence* s) { s->Append(X(1, 1))->Append(X(2, 1))->Join(Y(1, 1)); }, 2, 1},
        {"join after prepend", [&](Sequence* s) { s->Append(X(1, 2))->Prepend(X(0, 1))->Join(Y(1, 1)); }, 3,
         0},
        {"join on an empty sequence", [&](Sequence* s) { s->Join(Y(1, 1))->Append(X(1, 1)); }, 2, 0},
        {"join after an interval", [&](Sequence* s) { s->Append(X(1, 1))->AppendInterval(1)->Join(Y(1, 1)); },
         2, 0},
    };
    for (const auto& c : cases) {
        point = {};
        clock = 0;
        Sequence* s = manager.NewSequence();
        c.build(s);
        EXPECT_FLOAT_EQ(s->Duration(), c.duration) << c.name;
        At(c.yStartsAt + 0.5f);
        EXPECT_NEAR(point.y, 0.5f, 1e-4f) << c.name;
        manager.KillAll();
    }
}

TEST_F(SequenceTimeline, IntervalsAndCallbacksFireInTimelineOrderOnce) {
    std::vector<std::string> events;
    Sequence* s = manager.NewSequence();
    s->AppendCallback([&] { events.push_back("start"); });
    s->Append(X(1, 1)->OnComplete([&] { events.push_back("x done"); }));
    s->AppendInterval(0.5f);
    s->AppendCallback([&] { events.push_back("after gap"); });
    s->InsertCallback(0.25f, [&] { events.push_back("quarter"); });
    s->OnComplete([&] { events.push_back("sequence done"); });
    EXPECT_FLOAT_EQ(s->Duration(), 1.5f);
    At(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"start"}));
    At(1.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "quarter", "x done"}));
    At(1.5f);
    At(3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "quarter", "x done", "after gap", "sequence done"}));
}

TEST_F(SequenceTimeline, OneLongStepPlaysEveryElementInOrder) {
    std::vector<std::string> events;
    Sequence* s = manager.NewSequence();
    s->Append(X(5, 1)->OnComplete([&] { events.push_back("first " + std::to_string(point.x)); }));
    s->Append(X(-5, 1)->OnComplete([&] { events.push_back("second " + std::to_string(point.x)); }));
    At(10);
    EXPECT_EQ(point.x, -5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"first 5.000000", "second -5.000000"}));
}

TEST_F(SequenceTimeline, NestedTweensAreDrivenOnlyByTheirSequence) {
    Sequence* s = manager.NewSequence();
    FloatTween* x = X(10, 1);
    s->Append(x);
    s->Pause();
    At(0.5f);
    EXPECT_EQ(point.x, 0.0f);  // the nested tween no longer runs on its own
    EXPECT_FALSE(x->IsPlaying());
    x->Play();
    x->Kill();
    x->SetDelay(3);
    EXPECT_TRUE(x->IsActive());
    EXPECT_EQ(x->Delay(), 0.0f);
    EXPECT_TRUE(Logged(ELogLevel::Warning, "inside a sequence"));
    s->Play();
    At(1.0f);
    EXPECT_NEAR(point.x, 5.0f, 1e-4f);
    s->Kill();
    EXPECT_FALSE(x->IsActive());  // killing a sequence kills what it holds
    EXPECT_EQ(manager.ActiveCount(), 0);
}

TEST_F(SequenceTimeline, RestartLoopsRewindTheTimelineYoyoPlaysItBack) {
    Sequence* s = manager.NewSequence();
    s->Append(X(10, 1))->Append(Y(10, 1));
    s->SetLoops(2);
    At(1.5f);
    ExpectNear(point, {10, 5, 0});
    At(2.5f);  // second pass: back to the start values first
    ExpectNear(point, {5, 0, 0});
    At(4.0f);
    EXPECT_EQ(point, (Vector3{10, 10, 0}));

    point = {};
    clock = 0;
    int xCompletions = 0;
    Sequence* yoyo = manager.NewSequence();
    yoyo->Append(X(10, 1)->OnComplete([&] { ++xCompletions; }))->Append(Y(10, 1));
    yoyo->SetLoops(2, ELoopType::Yoyo);
    At(2.5f);
    ExpectNear(point, {10, 5, 0});
    EXPECT_EQ(xCompletions, 1);  // held at its end on the way back, not finished again
    At(3.5f);
    ExpectNear(point, {5, 0, 0});
    At(4.0f);
    EXPECT_EQ(point, (Vector3{0, 0, 0}));
    EXPECT_EQ(xCompletions, 1);
}

TEST_F(SequenceTimeline, RestartPutsEveryStartValueBack) {
    Sequence* s = manager.NewSequence();
    s->Append(X(10, 1))->Append(X(20, 1))->Join(Y(3, 1));
    s->SetAutoKill(false);
    At(2.0f);
    EXPECT_EQ(point, (Vector3{20, 3, 0}));
    s->Restart();
    EXPECT_EQ(point, (Vector3{0, 0, 0}));
    At(2.5f);
    ExpectNear(point, {5, 0, 0});
}

TEST_F(SequenceTimeline, NestedSequencesAndDelaysKeepTheirPlace) {
    Sequence* inner = manager.NewSequence();
    inner->Append(Y(4, 1));
    inner->SetDelay(0.5f);
    Sequence* outer = manager.NewSequence();
    outer->Append(X(2, 1))->Append(inner)->Append(X(0, 1));
    EXPECT_FLOAT_EQ(outer->Duration(), 3.5f);
    At(1.25f);
    ExpectNear(point, {2, 0, 0});  // inside the inner sequence's delay
    At(2.0f);
    ExpectNear(point, {2, 2, 0});
    At(3.0f);
    ExpectNear(point, {1, 4, 0});
    At(3.5f);
    EXPECT_EQ(point, (Vector3{0, 4, 0}));
}

TEST_F(SequenceTest, RefusedAdditionsLeaveTheSequenceAsItWas) {
    float v = 0;
    Sequence* s = manager.NewSequence();
    Sequence* other = manager.NewSequence();
    FloatTween* t = manager.Value(0, 1, 1, [&](float n) { v = n; });
    s->Append(t);
    other->Append(t);  // already in s
    s->Append(s);
    other->Append(s);
    s->Append(other);  // other now holds s: s inside other inside s would loop
    s->Append(nullptr);
    FloatTween* dead = manager.Value(0, 1, 1);
    dead->Kill();
    s->Append(dead);
    TweenManager elsewhere;
    s->Append(elsewhere.Value(0, 1, 1));
    EXPECT_EQ(s->ElementCount(), 1u);
    EXPECT_EQ(other->ElementCount(), 1u);
    EXPECT_TRUE(Logged(ELogLevel::Warning, "can't contain itself"));
    EXPECT_TRUE(Logged(ELogLevel::Warning, "already belongs to a sequence"));
}

TEST_F(SequenceTest, EndlessTweenPlaysOncePerPassInsideASequence) {
    float v = 0;
    Sequence* s = manager.NewSequence();
    s->Append(manager.Value(0, 1, 1, [&](float n) { v = n; })->SetLoops(-1));
    EXPECT_FLOAT_EQ(s->Duration(), 1.0f);
    Run(1.0f);
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(s->IsActive());
}

}  // namespace
}  // namespace rf::engine::testing
