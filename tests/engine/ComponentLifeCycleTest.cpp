/*
 * Pins when the engine calls a component's callbacks and in which order. Recorder components write
 * entries of the form name:Event@frame into a shared journal, and each test steps the engine and
 * compares the journal with the exact sequence expected. Awake and OnEnable run at once when a
 * component is added to an active object, whereas Start waits for the next frame's update phase
 * and destruction for a frame's end. Frame numbers begin at 0 before the first step, so @0 marks
 * work done during setup.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Enumerator.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LifeCycleTest : public EngineTest {
  protected:
    // Recorders append here directly, so clearing it between steps limits the next comparison to
    // what happened since.
    std::vector<std::string> journal;
};

TEST_F(LifeCycleTest, FullCycleAcrossFramesInOrder) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(journal, "a");
    EXPECT_THAT(journal, ElementsAre("a:Awake@0", "a:OnEnable@0"));
    journal.clear();

    Steps(2);
    EXPECT_THAT(journal,
                ElementsAre("a:Start@1", "a:Update@1", "a:LateUpdate@1", "a:Update@2", "a:LateUpdate@2"));
    journal.clear();

    engine->Step();  // frame 3
    // Called between frames, so nothing is destroyed yet. The object lives through the whole of
    // frame 4 and its OnDisable and OnDestroy carry that number.
    GameObject::Destroy(go);
    EXPECT_THAT(journal, ElementsAre("a:Update@3", "a:LateUpdate@3"));
    journal.clear();
    engine->Step();  // frame 4: still updates, goes at the end of the frame
    EXPECT_THAT(journal, ElementsAre("a:Update@4", "a:LateUpdate@4", "a:OnDisable@4", "a:OnDestroy@4"));
}

TEST_F(LifeCycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>(journal, "a");
    engine->Step();
    journal.clear();
    a->onUpdate = [&] {
        go->AddComponent<Recorder>(journal, "b");
        a->onUpdate = nullptr;
    };
    Steps(2);
    // The new component wakes inside the running Update, but has no Start, Update or LateUpdate in
    // frame 2, not even the LateUpdate that follows in the same frame.
    EXPECT_THAT(journal,
                ElementsAre("a:Update@2", "b:Awake@2", "b:OnEnable@2", "a:LateUpdate@2",  //
                            "b:Start@3", "a:Update@3", "b:Update@3", "a:LateUpdate@3", "b:LateUpdate@3"));
}

TEST_F(LifeCycleTest, UpdatesFollowOrderOfAdditionAcrossObjects) {
    GameObject* first = GameObject::Create("First");
    GameObject* second = GameObject::Create("Second");
    // The additions alternate between the objects and begin with the one created second. The
    // expected s1, f1, s2 therefore cannot come from creation order or from grouping by object.
    second->AddComponent<Recorder>(journal, "s1");
    first->AddComponent<Recorder>(journal, "f1");
    second->AddComponent<Recorder>(journal, "s2");
    engine->Step();
    journal.clear();
    engine->Step();
    EXPECT_THAT(journal, ElementsAre("s1:Update@2", "f1:Update@2", "s2:Update@2", "s1:LateUpdate@2",
                                     "f1:LateUpdate@2", "s2:LateUpdate@2"));
}

TEST_F(LifeCycleTest, InactiveObjectWakesOnFirstActivation) {
    GameObject* parent = GameObject::Create("Parent");
    parent->SetActive(false);
    // The child's own flag stays true. It is inactive only through its parent, which is enough to
    // hold back Awake.
    GameObject* child = GameObject::Create("Child", parent->transform());
    child->AddComponent<Recorder>(journal, "c");
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    engine->Step();
    EXPECT_THAT(journal, IsEmpty());

    parent->SetActive(true);
    // Activation calls Awake and OnEnable at once, with no step needed. They carry @1 because one
    // frame has already run.
    EXPECT_THAT(journal, ElementsAre("c:Awake@1", "c:OnEnable@1"));
    journal.clear();
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("c:OnDisable@1", "c:OnEnable@1"));  // Awake only once
}

TEST_F(LifeCycleTest, DisabledBehaviourWakesButDoesNotUpdate) {
    GameObject* go = GameObject::Create("A");
    // Deactivating first delays Awake, so the component can be disabled before OnEnable would have
    // run.
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>(journal, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("a:Awake@0"));
    engine->Step();
    EXPECT_THAT(journal, ElementsAre("a:Awake@0"));
    // OnEnable follows immediately, still in frame 1, and Start waits for frame 2 because it had
    // been held back while disabled.
    r->SetEnabled(true);
    engine->Step();
    EXPECT_THAT(journal,
                ElementsAre("a:Awake@0", "a:OnEnable@1", "a:Start@2", "a:Update@2", "a:LateUpdate@2"));
}

TEST_F(LifeCycleTest, ApplicationEventsReachEveryAwokenComponent) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(journal, "on");
    // Being disabled does not shut a component out of application events, while never having been
    // awake does, as the third recorder shows.
    go->AddComponent<Recorder>(journal, "off")->SetEnabled(false);
    GameObject* sleeping = GameObject::Create("Never active");
    sleeping->SetActive(false);
    sleeping->AddComponent<Recorder>(journal, "never");
    // Drops the Awake and OnEnable entries from setup.
    journal.clear();
    engine->SetFocus(false);
    engine->SetPause(true);
    engine->SendQuit();
    EXPECT_THAT(journal, ElementsAre("on:Focus0@0", "off:Focus0@0", "on:Pause1@0", "off:Pause1@0",
                                     "on:Quit@0", "off:Quit@0"));
}

// Fails in every Update. KindName supplies the type part of the logged message.
class Thrower : public Behaviour {
  public:
    const char* KindName() const override { return "Thrower"; }
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(LifeCycleTest, ExceptionInCallbackIsLoggedAndFrameGoesOn) {
    GameObject* go = GameObject::Create("Bad");
    go->AddComponent<Thrower>();
    go->AddComponent<Recorder>(journal, "next");
    engine->Step();
    EXPECT_TRUE(log->Contains("Exception in Thrower.Update on \"Bad\": boom"));
    // The recorder was added after the failing component, so its entry shows that the same frame's
    // update pass went on past the exception.
    EXPECT_THAT(journal, ::testing::Contains("next:Update@1"));
}

TEST_F(LifeCycleTest, FixedUpdateRunsPerFixedStepOfGameTime) {
    // Each frame of 0.1 s holds two steps of 0.05 s, which is the count expected for frame 2.
    Time::SetFixedDeltaTime(0.05f);  // frames are 0.1 s
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(journal, "a");
    r->recordFixed = true;
    Steps(2);
    // Frame 1 starts the component in its update phase, so its first fixed steps come in frame 2.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:FixedUpdate@2"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a:FixedUpdate@1"), 0);
}

TEST_F(LifeCycleTest, FrameHooksRunInTheirPhasesWithTheFramesTimes) {
    GameObject* go = GameObject::Create("A");
    auto* a = go->AddComponent<Recorder>(journal, "a");
    Time::SetTimeScale(0.5f);
    // Negative start values cannot be mistaken for a measured time.
    float seenDt = -1, seenUnscaled = -1;
    auto note = [&](const char* what) {
        journal.push_back(what + ("@" + std::to_string(Time::frameCount())));
    };
    // The hooks are registered out of phase order, so the journal below can only come out right if
    // the phase decides when each one runs.
    engine->AddHook(EFramePhase::EndOfFrame, [&] { note("end"); });
    engine->AddHook(EFramePhase::AfterUpdate, [&] {
        note("after");
        seenDt = Time::deltaTime();
        seenUnscaled = Time::unscaledDeltaTime();
    });
    engine->AddHook(EFramePhase::RoutinePass, [&] { note("poll"); });
    engine->AddHook(EFramePhase::BeforeUpdate, [&] { note("before"); });
    auto render = engine->AddHook(EFramePhase::Render, [&] { note("render"); });
    engine->AddHook(EFramePhase::LateUpdate, [&] { note("late"); });
    // The journal is passed as a parameter, not captured. Parameters are kept in the coroutine's
    // own frame, whereas this temporary lambda, with any captures, is gone after the statement,
    // long before the routine resumes.
    a->StartCoroutine([](std::vector<std::string>& out) -> Enumerator {
        // Resumes after rendering but before the EndOfFrame hooks, hence eof-routine ahead of end.
        co_yield WaitForEndOfFrame{};
        out.push_back("eof-routine@" + std::to_string(Time::frameCount()));
    }(journal));
    journal.clear();
    engine->Step();
    EXPECT_THAT(journal, ElementsAre("before@1", "a:Start@1", "a:Update@1", "after@1", "poll@1",
                                     "a:LateUpdate@1", "late@1", "render@1", "eof-routine@1", "end@1"));
    // Half of the 0.1 s frame, from the time scale of 0.5. The unscaled time ignores the scale.
    EXPECT_FLOAT_EQ(seenDt, 0.05f);
    EXPECT_FLOAT_EQ(seenUnscaled, 0.1f);
    // Frame 2 then lacks the render entry. The routine's entry is missing too, because it ran to
    // its end in frame 1.
    engine->RemoveHook(render);
    journal.clear();
    engine->Step();
    EXPECT_THAT(journal, ElementsAre("before@2", "a:Update@2", "after@2", "poll@2", "a:LateUpdate@2",
                                     "late@2", "end@2"));
}

TEST_F(LifeCycleTest, HooksAddedOrRemovedInAFrameTakeEffectNextTime) {
    int added = 0;
    Engine::HookId self = 0;
    // The hook captures its id by reference, since the value is assigned only after AddHook
    // returns.
    self = engine->AddHook(EFramePhase::AfterUpdate, [&] {
        engine->AddHook(EFramePhase::AfterUpdate, [&] { ++added; });
        engine->RemoveHook(self);
    });
    engine->Step();
    EXPECT_EQ(added, 0);
    engine->Step();
    engine->Step();
    // One added hook ran in steps 2 and 3. Had the outer hook stayed, it would have added another
    // in step 2 and the count would be 3.
    EXPECT_EQ(added, 2);
}

}  // namespace
}  // namespace rf::engine::testing
