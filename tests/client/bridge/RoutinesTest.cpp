/*
 * Drives the Routines scheduler with a fixed-clock engine and checks when tasks step, how they end
 * and what their records show afterwards. Small coroutines act as the tasks: some log the frames
 * they run in, others wait, fail or park on an event. Start runs a task's first step at once, and
 * Steps then advances the engine one frame at a time. Endings come back through notify callbacks,
 * which Record writes into an Outcome.
 */
#include "client/bridge/Routines.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace rf {
namespace {

using engine::Enumerator;

class RoutinesTest : public ::testing::Test {
  protected:
    RoutinesTest() {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        settings.fps = 10;  // 0.1 s per frame keeps the time arithmetic readable
        engine_ = std::make_unique<engine::Engine>(settings);
        log_ = std::make_shared<engine::CaptureLogSink>();
        engine::Log::AddSink(log_);
    }
    // The sink was added through a static call, so it must be taken out again or it would stay
    // registered after the test. It goes before the engine does, so messages from the engine's
    // shutdown are not captured.
    ~RoutinesTest() override {
        engine::Log::RemoveSink(log_);
        engine_.reset();
    }
    std::uint64_t Frame() const { return engine::Time::frameCount(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }

    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::CaptureLogSink> log_;
};

struct Outcome {
    int calls = 0;
    ENotifyCause cause = ENotifyCause::None;
    std::uint64_t frame = 0;
    double time = 0;
};

// The callback holds a reference, so the Outcome must outlive any notification. Later calls
// overwrite cause, frame and time; only the count adds up, which exposes a missing or repeated
// notification.
RoutineNotify Record(Outcome& out) {
    return [&out](RoutineInfo&, ENotifyCause cause) {
        ++out.calls;
        out.cause = cause;
        out.frame = engine::Time::frameCount();
        out.time = engine::Time::time();
    };
}

Enumerator Immediate() {
    co_return;
}

// Yields n times but logs n + 1 frames, the last one when it is resumed after the final yield.
// Frames(2, seen) started in frame 0 logs 0, 1 and 2. A null seen turns logging off.
Enumerator Frames(int n, std::vector<std::uint64_t>* seen) {
    for (int i = 0; i < n; ++i) {
        if (seen) seen->push_back(engine::Time::frameCount());
        co_yield nullptr;
    }
    if (seen) seen->push_back(engine::Time::frameCount());
}

Enumerator Wait(double seconds) {
    co_yield engine::WaitForSeconds{seconds};
}

Enumerator Parent(std::vector<std::uint64_t>* seen) {
    seen->push_back(engine::Time::frameCount());
    co_yield Frames(2, seen);
    seen->push_back(engine::Time::frameCount());
}

Enumerator Failing() {
    co_yield nullptr;
    throw std::runtime_error("broken step");
}

Enumerator ParentOfFailing(bool* resumed) {
    co_yield Failing();
    *resumed = true;
}

// The event is taken by value so that the coroutine frame shares ownership of it. order is a plain
// pointer and must outlive the task.
Enumerator Parks(std::shared_ptr<RoutineEvent> event, std::vector<int>* order, int id) {
    co_yield event;
    order->push_back(id);
}

TEST_F(RoutinesTest, TaskEndingInItsFirstStepIsNotifiedInsideStart) {
    Outcome out;
    auto record = Routines::Start(Immediate(), Record(out));
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.cause, ENotifyCause::Ok);
    EXPECT_FALSE(Routines::Exist(record));
    EXPECT_EQ(record->index, -1);
    EXPECT_TRUE(record->ended);
    EXPECT_EQ(Routines::routineCount(), 0);
}

TEST_F(RoutinesTest, TimeoutIsOnlySeenAtTheStepAfterALongWait) {
    Outcome out;
    Routines::Start(Wait(5.0), Record(out), nullptr, 2.0f);
    Steps(30);  // 3 s: well past the time-out, but the task is inside its wait
    EXPECT_EQ(out.calls, 0);
    // These frames bring the total to 5.5 s, past the end of the 5 s wait, where the 2 s limit is
    // finally checked. The tolerance of 0.11 below allows for one frame of delay.
    Steps(25);
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.cause, ENotifyCause::TimeOut);
    EXPECT_NEAR(out.time, 5.0, 0.11);
}

TEST_F(RoutinesTest, StopBySenderStopsOnlyThatSendersTasks) {
    int a = 0, b = 0;
    Outcome first, second, third;
    // The addresses of a and b serve as sender identities. Two tasks belong to a and one to b, so
    // one must remain.
    Routines::Start(Frames(100, nullptr), Record(first), &a);
    Routines::Start(Frames(100, nullptr), Record(second), &b);
    Routines::Start(Frames(100, nullptr), Record(third), &a);
    Routines::StopRoutine(&a);
    EXPECT_EQ(first.calls, 0) << "a stop takes effect at the task's next step";
    Steps(1);
    EXPECT_EQ(first.cause, ENotifyCause::Break);
    EXPECT_EQ(third.cause, ENotifyCause::Break);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(Routines::routineCount(), 1);
}

TEST_F(RoutinesTest, NestingCostsOneFrameOnEntryAndOneOnExit) {
    std::vector<std::uint64_t> seen;
    Outcome out;
    Routines::Start(Parent(&seen), Record(out));
    Steps(6);
    // parent at 0; nested enters at 1, yields at 1 and 2, ends at 3; parent resumes at 4
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[1], 1u);
    EXPECT_EQ(seen[2], 2u);
    EXPECT_EQ(seen[3], 3u);
    EXPECT_EQ(seen[4], 4u);
    EXPECT_EQ(out.cause, ENotifyCause::Ok);
    EXPECT_EQ(out.frame, 4u);
}

TEST_F(RoutinesTest, ErrorInNestedTaskEndsTheWholeTask) {
    bool resumed = false;
    Outcome out;
    auto record = Routines::Start(ParentOfFailing(&resumed), Record(out));
    // The nested task is entered in frame 1 and throws in frame 2, so the remaining frames would
    // show a parent that was wrongly resumed. The error text ends up on the parent's record.
    Steps(5);
    EXPECT_EQ(out.cause, ENotifyCause::Error);
    EXPECT_FALSE(resumed);
    ASSERT_TRUE(record->errorMessage.has_value());
    EXPECT_EQ(*record->errorMessage, "broken step");
    EXPECT_TRUE(log_->Contains("broken step"));
}

TEST_F(RoutinesTest, EventResumesParkedTasksInParkingOrder) {
    auto event = std::make_shared<RoutineEvent>();
    std::vector<int> order;
    for (int id = 1; id <= 3; ++id) Routines::Start(Parks(event, &order, id));
    EXPECT_EQ(event->Count(), 3);
    EXPECT_EQ(Routines::routineCount(), 3) << "parked tasks stay listed";
    // No engine step follows: the parked tasks are resumed inside the call, oldest first, and
    // those that finish leave the list at once.
    event->Continue(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    event->ContinueAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Routines::routineCount(), 0);
}

TEST_F(RoutinesTest, ClearedEventLeavesTaskListedForever) {
    auto event = std::make_shared<RoutineEvent>();
    std::vector<int> order;
    Outcome out;
    auto record = Routines::Start(Parks(event, &order, 1), Record(out));
    // Clear drops the parked routine without resuming it. The task is not notified and stays
    // listed with an empty routine, so the steps below change nothing.
    event->Clear();
    Steps(3);
    EXPECT_TRUE(Routines::Exist(record));
    EXPECT_EQ(out.calls, 0);
    EXPECT_FALSE(record->routine);
}

TEST_F(RoutinesTest, CallbackErrorIsLoggedAndTaskStillLeavesTheList) {
    auto record = Routines::Start(Frames(1, nullptr), [](RoutineInfo&, ENotifyCause) {
        throw std::runtime_error("callback exploded");
    });
    Steps(2);
    EXPECT_FALSE(Routines::Exist(record));
    EXPECT_TRUE(log_->Contains("callback exploded"));
}

TEST_F(RoutinesTest, SchedulerWideHandlerServesTasksWithoutTheirOwn) {
    Outcome shared, own;
    Routines::Instance().notifyHandler = Record(shared);
    Routines::Start(Immediate());
    Routines::Start(Immediate(), Record(own));
    // One call each shows that a task's own handler replaces the shared one instead of running
    // beside it.
    EXPECT_EQ(shared.calls, 1);
    EXPECT_EQ(own.calls, 1);
}

TEST_F(RoutinesTest, TimingFieldsFollowTheSteps) {
    std::vector<std::uint64_t> seen;
    auto running = Routines::Start(Frames(100, &seen));
    auto event = std::make_shared<RoutineEvent>();
    std::vector<int> order;
    auto parked = Routines::Start(Parks(event, &order, 1));
    // After five frames both tasks are 0.5 s old. The running one was stepped in the latest frame,
    // while the parked one last ran in frame 0, so its pending time equals its whole age.
    Steps(5);
    EXPECT_FLOAT_EQ(running->lastExecuteTime(), static_cast<float>(engine::Time::time()));
    EXPECT_FLOAT_EQ(running->PendingTime(), 0.0f) << "stepped in this frame's pass";
    EXPECT_NEAR(running->elapsedTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(parked->PendingTime(), 0.5f, 1e-4f) << "a parked task is not stepped";
    EXPECT_TRUE(running->IsRunning());
    running->Stop();
    EXPECT_TRUE(running->stopped());
    Steps(1);
    EXPECT_FALSE(running->IsRunning());
    EXPECT_EQ(running->elapsedTime(), 0.0f) << "zero once ended";
    EXPECT_EQ(seen.size(), 6u) << "frames 0 to 5; the stop lands before the sixth step";
}

// A task that starts others from one of its later steps grows the waiting list under the pass that is
// resuming it; its own entry must still be the one updated when it then waits one more frame.
Enumerator StartsOthersLater(int children, std::vector<std::uint64_t>* seen) {
    co_yield nullptr;
    for (int i = 0; i < children; ++i) Routines::Start(Frames(3, nullptr));
    co_yield nullptr;
    seen->push_back(engine::Time::frameCount());
}

TEST_F(RoutinesTest, TaskStartingOthersDuringALaterStepKeepsItsOwnEntry) {
    std::vector<std::uint64_t> seen;
    auto starter = Routines::Start(StartsOthersLater(64, &seen));
    Steps(1);  // its second step starts the children, then it waits one frame
    EXPECT_FLOAT_EQ(starter->lastExecuteTime(), static_cast<float>(engine::Time::time()));
    EXPECT_FLOAT_EQ(starter->PendingTime(), 0.0f);
    EXPECT_EQ(Routines::routineCount(), 65);
    Steps(1);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{2}));
    // The children first ran in frame 1, and Frames(3) ends three frames later, in frame 4. These
    // steps reach frame 5, so the list must be empty by then.
    Steps(3);
    EXPECT_EQ(Routines::routineCount(), 0);
}

TEST_F(RoutinesTest, SwapWithLastRemovalKeepsSlotsTrue) {
    std::vector<std::shared_ptr<RoutineInfo>> records;
    // Every third task, 100 of the 300, ends in frame 1 and the other 200 go on. Removal moves the
    // last entry into the freed slot, so the moved record's index has to change with it; the loop
    // below checks each live record against the slot it names.
    for (int i = 0; i < 300; ++i) records.push_back(Routines::Start(Frames(i % 3 == 0 ? 1 : 50, nullptr)));
    EXPECT_GE(Routines::Instance().routineList.capacity(), 300);
    Steps(2);
    int listed = 0;
    for (auto& r : records) {
        if (Routines::Exist(r)) {
            ++listed;
            EXPECT_EQ(Routines::Instance().routineList[r->index].get(), r.get());
        } else {
            EXPECT_EQ(r->index, -1);
        }
    }
    EXPECT_EQ(listed, 200);
    EXPECT_EQ(Routines::routineCount(), 200);
}

TEST_F(RoutinesTest, TimeBudgetPostponesLateTasksAtMostThreeFramesInARow) {
    // A real clock the test moves: each task's step costs 1 ms, so after five steps the budget is spent.
    double now = 0;
    engine::Time::SetRealClock([&now] { return now; });
    Routines::SetCostTimeLimit(30, 0.005f);
    constexpr int TASKS = 40;
    // Sized once, because the tasks keep pointers to the inner vectors and growing the outer one
    // could move them.
    std::vector<std::vector<std::uint64_t>> runs(TASKS);
    struct Costly {
        static Enumerator Run(std::vector<std::uint64_t>* seen, double* clock) {
            for (;;) {
                seen->push_back(engine::Time::frameCount());
                *clock += 0.001;
                co_yield nullptr;
            }
        }
    };
    Routines::Instance().Seed(7);
    for (int i = 0; i < TASKS; ++i) Routines::Start(Costly::Run(&runs[i], &now));
    // Make every frame look 50 ms long to the scheduler.
    for (int f = 0; f < 12; ++f) {
        now += 0.05;
        engine_->Step();
    }
    // The clock lambda refers to the local variable now, so it must be removed before the test
    // returns. It is done ahead of the assertions because a failing ASSERT leaves the function
    // early.
    engine::Time::SetRealClock(nullptr);
    for (int i = 0; i < TASKS; ++i) {
        auto& seen = runs[i];
        ASSERT_FALSE(seen.empty());
        // Without postponement two runs are one frame apart, so a gap of 4 means three skipped
        // frames.
        for (size_t k = 1; k < seen.size(); ++k) EXPECT_LE(seen[k] - seen[k - 1], 4u) << "task " << i;
    }
    // The budget really postponed work: not every task ran every frame.
    size_t total = 0;
    for (auto& seen : runs) total += seen.size();
    // Unlimited tasks would run 13 times each, once in Start and once in each of the 12 frames,
    // which makes 520 runs for 40 tasks.
    EXPECT_LT(total, static_cast<size_t>(TASKS) * 13);
}

TEST_F(RoutinesTest, StopOfAPlainTaskEndsItAtItsNextStepWithTheTimeOfItsLastStep) {
    Outcome out;
    float lastStep = -1;
    auto record = Routines::Start(Frames(100, nullptr), [&](RoutineInfo& r, ENotifyCause cause) {
        Record(out)(r, cause);
        lastStep = r.lastExecuteTime();
    });
    Steps(3);
    ASSERT_TRUE(record->routine);
    EXPECT_TRUE(record->routine->IsRunning()) << "a waiting task has its routine in the engine's pass";
    record->Stop();
    EXPECT_EQ(out.calls, 0) << "a stop takes effect at the next step";
    // This step, in frame 4, ends the task without running its body, so the last execution time
    // stays at 0.3 s.
    Steps(1);
    ASSERT_EQ(out.calls, 1);
    EXPECT_EQ(out.cause, ENotifyCause::Break);
    EXPECT_EQ(out.frame, 4u);
    EXPECT_NEAR(lastStep, 0.3f, 1e-4f) << "its last step ran in frame 3";
    EXPECT_FALSE(record->routine);
    EXPECT_EQ(Routines::routineCount(), 0);
}

// name is taken by value so that the coroutine frame owns the text after the caller's temporary is
// gone.
Enumerator Marks(std::vector<std::string>* order, std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
        order->push_back(name + "@" + std::to_string(engine::Time::frameCount()));
        co_yield nullptr;
    }
}

TEST_F(RoutinesTest, TasksAndEngineRoutinesShareOnePassInStartOrder) {
    std::vector<std::string> order;
    Routines& routines = Routines::Instance();
    // Engine routines and a task are started alternately, and each logs frame 0 inside its start
    // call. The same order in frame 1 shows that tasks do not get a separate pass before or after
    // the engine's routines.
    routines.StartCoroutine(Marks(&order, "engine1", 2));
    Routines::Start(Marks(&order, "task", 2));
    routines.StartCoroutine(Marks(&order, "engine2", 2));
    Steps(1);
    EXPECT_EQ(order, (std::vector<std::string>{"engine1@0", "task@0", "engine2@0", "engine1@1", "task@1",
                                               "engine2@1"}));
}

}  // namespace
}  // namespace rf
