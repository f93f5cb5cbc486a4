/*
 * Checks when the routine driver resumes coroutines, in what order, and how they end. Starting a
 * routine runs its first step at once; later steps come from the driver's pass in each frame, or
 * from the end-of-frame pass for routines that wait for it. The fixture's tests note each step in
 * a shared journal together with its frame number, so one comparison covers order and timing.
 * Later tests drive a RoutineDriver by hand, stop routines from inside others, and plug in a
 * routine that the driver may resume directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Application.h"
#include "engine/RoutineStepHook.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

using ::testing::ElementsAre;

// Frames are 0.1 s (fixed clock, 10 fps): frame n runs at game time n / 10.
class RoutineTest : public EngineTest {
  public:
    // Public because the routine lambdas call it through a RoutineTest&, which protected access
    // from a derived test class would not allow.
    void Mark(const std::string& what) { journal.push_back(what + "@" + std::to_string(Time::frameCount())); }

  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("Host")->AddComponent<Recorder>(journal, "host");
        // Drops whatever the host noted while it was being created, so tests begin with an empty
        // journal.
        journal.clear();
    }
    // Returns the journal without the host's own lifecycle entries. Searching backwards from
    // position 0 can only match at the start, so rfind acts as a prefix test here.
    std::vector<std::string> Marks() {
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.rfind("host:", 0) != 0) out.push_back(j);
        return out;
    }

    std::vector<std::string> journal;
    Recorder* host = nullptr;
};

// An operation the tests finish by hand, which lets them choose the exact phase and frame in which
// it becomes done.
class FlagOperation : public AsyncOperation {
  public:
    bool IsDone() const override { return done; }
    bool done = false;
};

// A yield object of a kind the driver has no rule for; yielding one waits a single frame.
class Unknown : public YieldObject {};

TEST_F(RoutineTest, StartRunsAtOnceThenOneFramePerYield) {
    auto task = [this]() -> Enumerator {
        Mark("a");
        co_yield nullptr;
        Mark("b");
        co_yield nullptr;
        Mark("c");
    };
    auto handle = host->StartCoroutine(task());
    EXPECT_THAT(Marks(), ElementsAre("a@0"));
    // One step more than the routine needs: it ends in frame 2, and frame 3 shows that nothing
    // runs again.
    Steps(3);
    EXPECT_THAT(Marks(), ElementsAre("a@0", "b@1", "c@2"));
    EXPECT_EQ(handle->State(), Coroutine::EState::Finished);
}

TEST_F(RoutineTest, EveryWaitKindResumesInItsFrame) {
    struct Case {
        const char* name;
        std::function<Enumerator(RoutineTest&)> make;
        std::vector<std::string> expected;
    };
    auto op = std::make_shared<FlagOperation>();
    std::vector<Case> cases = {
        {"game seconds",
         [](RoutineTest& t) -> Enumerator {
             // The wait starts at time 0, and frames come at 0.1, 0.2 and 0.3, so frame 3 is the
             // first at or past 0.25.
             co_yield WaitForSeconds{0.25};
             t.Mark("go");
         },
         {"go@3"}},
        {"exact deadline",
         [](RoutineTest& t) -> Enumerator {
             // Frame 3 falls right on the deadline and has to count; rounding in the clock must
             // not push the resume to frame 4.
             co_yield WaitForSeconds{0.3};
             t.Mark("go");
         },
         {"go@3"}},
        {"zero seconds, started before the pass",
         [](RoutineTest& t) -> Enumerator {
             // Even a wait that is already over gives up the rest of the current step and resumes
             // in the next pass, here in frame 1.
             co_yield WaitForSeconds{0};
             t.Mark("go");
         },
         {"go@1"}},
        {"real seconds",
         [](RoutineTest& t) -> Enumerator {
             co_yield WaitForSecondsRealtime{0.2};
             t.Mark("go");
         },
         {"go@2"}},
        {"end of frame",
         [](RoutineTest& t) -> Enumerator {
             // The plain yield moves the routine into frame 1's pass, so the first wait ends in
             // that same frame. The second wait begins inside the end-of-frame pass and must hold
             // until frame 2 instead of being served again at once.
             co_yield nullptr;
             co_yield WaitForEndOfFrame{};
             t.Mark("eof");
             co_yield WaitForEndOfFrame{};
             t.Mark("eof");
         },
         {"eof@1", "eof@2"}},
        {"async operation",
         [op](RoutineTest& t) -> Enumerator {
             co_yield op;
             t.Mark("done");
         },
         {"done@3"}},
        {"unknown object",
         [](RoutineTest& t) -> Enumerator {
             co_yield YieldValue::Of(std::make_shared<Unknown>());
             t.Mark("go");
         },
         {"go@1"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case restarts the frame count, so the expected frame numbers all count
        // from 0. The host is created again because the earlier one belonged to the replaced
        // engine.
        MakeEngine(FixedSettings(10));
        engine->AddHook(EFramePhase::RoutinePass, [&] {
            if (Time::frameCount() == 3) op->done = true;  // seen by the same frame's pass
        });
        // The operation is shared by the cases, and each case's hook sets it done in frame 3.
        // Without this reset the async case would find it finished from the start.
        op->done = false;
        host = GameObject::Create("Host")->AddComponent<Recorder>(journal, "host");
        journal.clear();
        host->StartCoroutine(c.make(*this));
        Steps(5);
        EXPECT_EQ(Marks(), c.expected);
    }
}

// The value a yield leaves behind is that yield's alone: nothing after a wait leaves no deadline,
// object or routine from before, and a routine that never waited on more than a frame reads nothing.
TEST(EnumeratorValues, EachYieldReplacesTheLastOne) {
    auto object = std::make_shared<Unknown>();
    // The routine gets only a weak pointer, so the strong reference made by lock() lives in the
    // yielded value alone. That is what makes the use count at the end meaningful.
    auto task = [](std::weak_ptr<Unknown> o) -> Enumerator {
        co_yield nullptr;
        co_yield WaitForSeconds{2.5};
        co_yield nullptr;
        co_yield o.lock();
        co_yield WaitForSecondsRealtime{1};
        co_yield YieldValue{};
        // MoveNext only reports the nested routine and does not run it; running it is the driver's
        // part.
        co_yield [] () -> Enumerator { co_return; }();
        // An empty Enumerator, like the null pointer yielded last, has nothing to run and so
        // counts as a plain one-frame wait.
        co_yield Enumerator{};
        co_yield WaitForEndOfFrame{};
        co_yield std::shared_ptr<IEnumerator>{};
    }(std::weak_ptr<Unknown>(object));
    struct Seen {
        EYield kind;
        double seconds;
        bool object, nested;
    };
    std::vector<Seen> seen;
    while (task.MoveNext()) {
        const YieldValue& v = task.Current();
        // Pointers are reduced to flags, since keeping a copy of the object pointer in `seen`
        // would hold a reference and spoil the use count check.
        seen.push_back({v.kind, v.seconds, v.object != nullptr, v.nested != nullptr});
    }
    const std::vector<Seen> expected = {
        {EYield::Frame, 0, false, false},       {EYield::GameSeconds, 2.5, false, false},
        {EYield::Frame, 0, false, false},       {EYield::Object, 0, true, false},
        {EYield::RealSeconds, 1, false, false}, {EYield::Frame, 0, false, false},
        {EYield::Nested, 0, false, true},       {EYield::Frame, 0, false, false},
        {EYield::EndOfFrame, 0, false, false},  {EYield::Frame, 0, false, false},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("yield " + std::to_string(i));
        EXPECT_EQ(seen[i].kind, expected[i].kind);
        EXPECT_EQ(seen[i].seconds, expected[i].seconds);
        EXPECT_EQ(seen[i].object, expected[i].object);
        EXPECT_EQ(seen[i].nested, expected[i].nested);
    }
    EXPECT_EQ(object.use_count(), 1) << "the routine's value let go of the object";

    auto frames = []() -> Enumerator {
        co_yield nullptr;
    }();
    ASSERT_TRUE(frames.MoveNext());
    EXPECT_EQ(frames.Current().kind, EYield::Frame);
    // Current() still answers with a frame wait although the promise holds no stored value.
    EXPECT_EQ(frames.NativeHandle().promise().value, nullptr) << "frame waits need no value";
}

TEST_F(RoutineTest, GameTimeWaitsFollowTimeScaleAndRealTimeWaitsDoNot) {
    // At half speed each 0.1 s frame adds 0.05 s of game time, so 0.25 s of game time takes five
    // frames. The same wait in real time is over at 0.3 s, in frame 3.
    Time::SetTimeScale(0.5f);
    // The closure is a temporary that is gone after this statement, so the routine takes what it
    // needs as a parameter, which the coroutine keeps for its whole life.
    host->StartCoroutine([](RoutineTest& t) -> Enumerator {
        co_yield WaitForSeconds{0.25};
        t.Mark("game");
    }(*this));
    host->StartCoroutine([](RoutineTest& t) -> Enumerator {
        co_yield WaitForSecondsRealtime{0.25};
        t.Mark("real");
    }(*this));
    Steps(6);
    EXPECT_THAT(Marks(), ElementsAre("real@3", "game@5"));
}

TEST_F(RoutineTest, EndOfFrameComesAfterLateUpdateAndRender) {
    engine->AddHook(EFramePhase::Render, [&] { Mark("render"); });
    // Frame 1 is run and its entries are thrown away, so the journal compared below holds frame 2
    // only.
    engine->Step();
    journal.clear();
    host->onUpdate = [&] {
        host->onUpdate = nullptr;
        host->StartCoroutine([](RoutineTest& t) -> Enumerator {
            co_yield WaitForEndOfFrame{};
            t.Mark("eof");
        }(*this));
    };
    engine->Step();
    EXPECT_THAT(journal, ElementsAre("host:Update@2", "host:LateUpdate@2", "render@2", "eof@2"));
}

TEST_F(RoutineTest, AsyncDoneAfterThePassResumesNextFrame) {
    auto op = std::make_shared<FlagOperation>();
    host->StartCoroutine([](RoutineTest& t, std::shared_ptr<FlagOperation> o) -> Enumerator {
        co_yield o;
        t.Mark("done");
    }(*this, op));
    // Render comes after the routine pass, so the flag set in frame 2 is first seen by the pass of
    // frame 3. A flag set in the RoutinePass phase is seen in the same frame.
    engine->AddHook(EFramePhase::Render, [&] {
        if (Time::frameCount() == 2) op->done = true;
    });
    Steps(4);
    EXPECT_THAT(Marks(), ElementsAre("done@3"));
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndParentResumesWhenItEnds) {
    auto child = [](RoutineTest& t) -> Enumerator {
        t.Mark("child start");
        co_yield nullptr;
        t.Mark("child end");
    };
    auto parent = [child](RoutineTest& t) -> Enumerator {
        t.Mark("parent start");
        co_yield child(t);
        t.Mark("parent resumed");
        co_yield child(t);
        t.Mark("parent end");
    };
    auto handle = host->StartCoroutine(parent(*this));
    EXPECT_THAT(Marks(), ElementsAre("parent start@0", "child start@0"));
    Steps(3);
    // Nesting costs no extra frame: when the first child ends in frame 1, the same pass resumes
    // the parent, which starts the second child there and then.
    EXPECT_THAT(Marks(), ElementsAre("parent start@0", "child start@0", "child end@1", "parent resumed@1",
                                     "child start@1", "child end@2", "parent end@2"));
    EXPECT_TRUE(handle->IsDone());
}

TEST_F(RoutineTest, NestedRoutineThatNeverYieldsResumesParentAtOnce) {
    auto child = [](RoutineTest& t) -> Enumerator {
        t.Mark("child");
        co_return;
    };
    // The child is over within its first step, so the parent runs on inside the StartCoroutine
    // call and no frame has to pass.
    host->StartCoroutine([child](RoutineTest& t) -> Enumerator {
        co_yield child(t);
        t.Mark("parent");
    }(*this));
    EXPECT_THAT(Marks(), ElementsAre("child@0", "parent@0"));
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
    auto bad = host->StartCoroutine([]() -> Enumerator {
        co_yield nullptr;
        throw std::runtime_error("disk on fire");
    }());
    // Started after the failing routine, so its tick in frame 1 also shows that the exception did
    // not cut the pass short.
    auto good = host->StartCoroutine([](RoutineTest& t) -> Enumerator {
        for (;;) {
            co_yield nullptr;
            t.Mark("tick");
        }
    }(*this));
    Steps(2);
    EXPECT_EQ(bad->State(), Coroutine::EState::Failed);
    EXPECT_TRUE(log->Contains("Routine error: disk on fire"));
    EXPECT_TRUE(good->IsRunning());
    EXPECT_THAT(Marks(), ElementsAre("tick@1", "tick@2"));
}

TEST_F(RoutineTest, StoppingRoutines) {
    // The name is taken by value, so each ticker keeps its own copy across yields.
    auto ticker = [](RoutineTest& t, std::string name) -> Enumerator {
        for (;;) {
            co_yield nullptr;
            t.Mark(name);
        }
    };
    auto a = host->StartCoroutine(ticker(*this, "a"));
    auto b = host->StartCoroutine(ticker(*this, "b"));
    auto c = host->StartCoroutine(ticker(*this, "c"));
    engine->Step();
    host->StopCoroutine(b);
    engine->Step();
    EXPECT_EQ(b->State(), Coroutine::EState::Stopped);
    EXPECT_THAT(Marks(), ElementsAre("a@1", "b@1", "c@1", "a@2", "c@2"));  // start order survives compaction

    journal.clear();
    host->SetEnabled(false);  // disabling does not stop routines
    engine->Step();
    EXPECT_THAT(Marks(), ElementsAre("a@3", "c@3"));
    host->SetEnabled(true);

    // Both remaining routines are finished as soon as the call returns, without a step in between.
    host->gameObject()->SetActive(false);  // deactivating does
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(c->IsDone());
    host->gameObject()->SetActive(true);

    journal.clear();
    // The routine needs its own handle, which exists only once StartCoroutine has returned. The
    // shared holder is created first and filled by the assignment; the routine yields once before
    // it reads it, so by frame 4 the handle is there.
    auto self = std::make_shared<std::shared_ptr<Coroutine>>();
    *self = host->StartCoroutine(
        [](RoutineTest& t, std::shared_ptr<std::shared_ptr<Coroutine>> me) -> Enumerator {
            co_yield nullptr;
            t.Mark("before stop");
            (*me)->Stop();  // takes effect at the next yield
            t.Mark("after stop");
            co_yield nullptr;
            t.Mark("never");
        }(*this, self));
    auto d = host->StartCoroutine(ticker(*this, "d"));
    Steps(2);
    EXPECT_THAT(Marks(), ElementsAre("before stop@4", "after stop@4", "d@4", "d@5"));
    EXPECT_EQ((*self)->State(), Coroutine::EState::Stopped);

    GameObject::Destroy(host->gameObject());  // destroying stops them too
    engine->Step();
    EXPECT_TRUE(d->IsDone());
    EXPECT_EQ(engine->Routines().Count(), 0u);
}

TEST_F(RoutineTest, InactiveObjectStartsNothing) {
    host->gameObject()->SetActive(false);
    bool ran = false;
    // The caller still gets a handle, already done, so it can ask for IsDone() without checking
    // for null.
    auto handle = host->StartCoroutine([](bool& r) -> Enumerator {
        r = true;
        co_return;
    }(ran));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(handle->IsDone());
    EXPECT_TRUE(log->Contains(
        "Coroutine couldn't be started because the game object 'Host' is inactive or destroyed"));
}

TEST_F(RoutineTest, RoutineStartedDuringThePassWaitsForTheNextPass) {
    auto inner = [](RoutineTest& t) -> Enumerator {
        t.Mark("inner first");
        co_yield WaitForSeconds{0};
        t.Mark("inner second");
    };
    host->StartCoroutine([inner](RoutineTest& t, Recorder* h) -> Enumerator {
        co_yield nullptr;
        h->StartCoroutine(inner(t));
        t.Mark("outer");
    }(*this, host));
    // The zero wait is over the moment it begins, yet the inner routine, added during the pass of
    // frame 1, is not stepped again until frame 2.
    Steps(3);
    EXPECT_THAT(Marks(), ElementsAre("inner first@1", "outer@1", "inner second@2"));
}

TEST_F(RoutineTest, DriverWithoutOwnerWorksOnItsOwn) {
    // No engine or host takes part here, so the test sets the frame number and calls the passes
    // itself.
    RoutineDriver driver;
    int steps = 0;
    auto handle = driver.Start([](int& s) -> Enumerator {
        for (int i = 0; i < 3; ++i) {
            ++s;
            co_yield nullptr;
        }
    }(steps)
                                                 .Share());
    EXPECT_EQ(steps, 1);
    // The frame number has not changed since the start, and a one-frame wait only ends in a later
    // frame.
    driver.RunPass();  // same frame: not yet
    EXPECT_EQ(steps, 1);
    // Frames 1 and 2 give the second and third step. In frame 3 the loop condition fails and the
    // routine ends without counting again.
    for (std::uint64_t f = 1; f <= 3; ++f) {
        driver.SetFrame(f);
        driver.RunPass();
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(handle->State(), Coroutine::EState::Finished);
    EXPECT_EQ(driver.Count(), 0u);
    // Starting nothing is allowed and gives a handle that is already done.
    EXPECT_TRUE(driver.Start(nullptr)->IsDone());
}

// Routines that end in the pass, in the end-of-frame pass and by a stop between passes leave the
// survivors in start order, and every handle still reaches its own routine once the list has closed up.
TEST_F(RoutineTest, EndingsAnywhereKeepStartOrderAndHandlesTrue) {
    RoutineDriver driver;
    std::vector<std::pair<int, std::uint64_t>> steps;  // (id, frame) per step, in the order they ran
    auto routine = [](RoutineDriver& d, std::vector<std::pair<int, std::uint64_t>>& log, int id, int count,
                      bool endOfFrame) -> Enumerator {
        // Each step is noted before its yield, so a routine with count 3 started in frame 0 is
        // noted in frames 0, 1 and 2 and leaves the loop in frame 3. It then ends in that pass, or
        // in the same frame's end-of-frame pass when endOfFrame is set.
        for (int i = 0; i < count; ++i) {
            log.emplace_back(id, d.Frame());
            co_yield nullptr;
        }
        if (endOfFrame) co_yield WaitForEndOfFrame{};
    };
    struct Plan {
        int steps;
        bool endOfFrame;
    };
    // ids 1, 4 and 8 end inside passes, 2 and 5 in end-of-frame passes, 3 and 7 are stopped between
    // passes, 9 is stopped after the list has closed up.
    const std::vector<Plan> plans = {{100, false}, {2, false},   {2, true},    {100, false},
                                     {3, false},   {3, true},    {100, false}, {100, false},
                                     {1, false},   {100, false}, {100, false}, {100, false}};
    std::vector<std::shared_ptr<Coroutine>> handles;
    // An id is also the routine's index in `handles`. Routine 12, added later, keeps to this
    // because it is pushed right after the twelve planned ones.
    for (int id = 0; id < static_cast<int>(plans.size()); ++id)
        handles.push_back(
            driver.Start(routine(driver, steps, id, plans[id].steps, plans[id].endOfFrame).Share()));
    // The frame number is set before the passes, because both the waits and the noted steps depend
    // on it.
    auto frame = [&](std::uint64_t f) {
        driver.SetFrame(f);
        driver.RunPass();
        driver.RunEndOfFramePass();
    };
    // Keeps the order in which steps ran, so comparing the result checks the start order as well
    // as who ran.
    auto idsIn = [&](std::uint64_t f) {
        std::vector<int> ids;
        for (auto& [id, at] : steps)
            if (at == f) ids.push_back(id);
        return ids;
    };
    frame(1);
    frame(2);
    handles[3]->Stop();
    handles[7]->Stop();
    // Started while stopped routines still hold their slots: it joins after every survivor.
    handles.push_back(driver.Start(routine(driver, steps, 12, 100, false).Share()));
    frame(3);
    frame(4);
    handles[9]->Stop();
    frame(5);
    EXPECT_EQ(idsIn(1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11}));
    // 12's first step ran when it was started, after the passes of frame 2.
    EXPECT_EQ(idsIn(2), (std::vector<int>{0, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    // Routines 1 and 2 ended in frame 2, 3 and 7 were stopped after it, and 4 and 5 leave their
    // loops in this frame without noting a step.
    EXPECT_EQ(idsIn(3), (std::vector<int>{0, 6, 9, 10, 11, 12}));
    EXPECT_EQ(idsIn(5), (std::vector<int>{0, 6, 10, 11, 12}));
    for (int id : {1, 2, 4, 5, 8}) EXPECT_EQ(handles[id]->State(), Coroutine::EState::Finished) << id;
    for (int id : {3, 7, 9}) EXPECT_EQ(handles[id]->State(), Coroutine::EState::Stopped) << id;
    for (int id : {0, 6, 10, 11, 12}) EXPECT_TRUE(handles[id]->IsRunning()) << id;
    EXPECT_EQ(driver.Count(), 5u);
    // By now the entries before this one have been removed. A handle that still pointed at its old
    // place would stop another routine or none, and the next list would show it.
    handles[11]->Stop();
    frame(6);
    EXPECT_EQ(idsIn(6), (std::vector<int>{0, 6, 10, 12}));
    EXPECT_EQ(driver.Count(), 4u);
}

}  // namespace
}  // namespace rf::engine::testing

namespace rf::engine::testing {
namespace {

// A routine whose destructor starts another routine, to show releases happen outside the walked list.
struct StartsOnRelease {
    Recorder* host;
    RoutineTest* test;
    ~StartsOnRelease() {
        // A coroutine can also be released while the engine is going away, when there is nothing
        // left to start a routine on.
        if (host && Engine::Current())
            host->StartCoroutine([](RoutineTest& t) -> Enumerator {
                t.Mark("successor");
                co_return;
            }(*test));
    }
};

TEST_F(RoutineTest, StoppingTheRoutineThatStartedYouAndStartingFromDestructors) {
    auto starter = std::make_shared<std::shared_ptr<Coroutine>>();
    *starter = host->StartCoroutine(
        [](RoutineTest& t, Recorder* h, std::shared_ptr<std::shared_ptr<Coroutine>> me) -> Enumerator {
            // The guard lives in the coroutine's own frame, so its destructor runs when the driver
            // releases that frame. This happens after the yield that follows the stop, still in
            // frame 1, and puts "successor" after "starter after stop".
            StartsOnRelease guard{h, &t};
            co_yield nullptr;
            // The new routine takes its first step inside this call, so it stops the starter while
            // the starter is in the middle of its own step. The starter carries on to its next
            // yield, and the stopper resumes normally in frame 2.
            h->StartCoroutine(
                [](RoutineTest& t2, std::shared_ptr<std::shared_ptr<Coroutine>> victim) -> Enumerator {
                    t2.Mark("stopping starter");
                    (*victim)->Stop();  // the starter's code is still on the stack
                    co_yield nullptr;
                    t2.Mark("stopper goes on");
                }(t, me));
            t.Mark("starter after stop");
            co_yield nullptr;
            t.Mark("never");
        }(*this, host, starter));
    Steps(3);
    EXPECT_THAT(Marks(), ElementsAre("stopping starter@1", "starter after stop@1", "successor@1",
                                     "stopper goes on@2"));
    EXPECT_EQ((*starter)->State(), Coroutine::EState::Stopped);
}

// A scheduler's routine over one coroutine: full steps go through MoveNext, direct ones only while
// `direct` is set.
class HookedRoutine : public RoutineStepHook {
  public:
    explicit HookedRoutine(Enumerator task) : task_(std::move(task)) {}
    bool MoveNext() override {
        ++fullSteps;
        return task_.MoveNext();
    }
    YieldValue& Current() override { return task_.Current(); }
    // An empty handle tells the driver that it has to go through MoveNext.
    Enumerator::Handle DirectHandle() const override {
        return direct ? task_.NativeHandle() : Enumerator::Handle{};
    }
    // The driver calls this when a direct resume has run the task to its end, not after ordinary
    // direct steps. Returning false reports that the routine is finished.
    bool AfterDirectStep(float gameNow) override {
        ++afterSteps;
        afterTime = gameNow;
        return !task_.NativeHandle().done();
    }

    bool direct = true;
    int fullSteps = 0;
    int afterSteps = 0;
    // Starts below any game time in the test, so a call to AfterDirectStep is sure to change it.
    float afterTime = -1;

  private:
    Enumerator task_;
};

TEST_F(RoutineTest, HookedRoutineIsResumedDirectlyWhileItOffersItsCoroutine) {
    auto task = [](RoutineTest& t) -> Enumerator {
        for (int i = 0; i < 4; ++i) {
            t.Mark("step");
            co_yield nullptr;
        }
        t.Mark("waits");
        co_yield WaitForSeconds{0.2};
        t.Mark("after wait");
        co_yield nullptr;
        t.Mark("end");
    };
    auto hooked = std::make_shared<HookedRoutine>(task(*this));
    // Started on the engine's driver itself, without a host component as owner.
    auto handle = engine->Routines().Start(hooked);
    EXPECT_EQ(hooked->fullSteps, 1) << "the first step is a full one";
    Steps(2);
    EXPECT_EQ(hooked->fullSteps, 1);
    // Frames 1 and 2 resumed the coroutine directly, so neither counter moved; only LastDirectStep
    // shows that steps took place.
    EXPECT_EQ(hooked->afterSteps, 0);
    EXPECT_FLOAT_EQ(handle->LastDirectStep(), static_cast<float>(Time::time()));
    hooked->direct = false;
    Steps(1);
    EXPECT_EQ(hooked->fullSteps, 1) << "the pass asks again only after a full step or a refresh";
    handle->Refresh();
    Steps(1);  // frame 4: a full step starts the timed wait
    EXPECT_EQ(hooked->fullSteps, 2);
    hooked->direct = true;
    handle->Refresh();
    // The wait began in frame 4 at 0.4 s and lasts 0.2 s, so frame 5 passes without a step and
    // frame 6 at 0.6 s resumes the task.
    Steps(2);  // frame 6: a timed wait that is over takes a full step
    EXPECT_EQ(hooked->fullSteps, 3);
    EXPECT_EQ(hooked->afterSteps, 0);
    Steps(1);  // frame 7: the direct resume ends the task and goes back to the routine
    EXPECT_EQ(hooked->fullSteps, 3);
    EXPECT_EQ(hooked->afterSteps, 1);
    EXPECT_FLOAT_EQ(hooked->afterTime, static_cast<float>(Time::time()));
    EXPECT_EQ(handle->State(), Coroutine::EState::Finished);
    EXPECT_THAT(Marks(),
                ElementsAre("step@0", "step@1", "step@2", "step@3", "waits@4", "after wait@6", "end@7"));
    EXPECT_EQ(handle->LastDirectStep(), 0.0f) << "an ended routine has no entry";
}

}  // namespace
}  // namespace rf::engine::testing
