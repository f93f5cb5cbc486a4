/*
 * Checks how game objects are owned, found and destroyed, including across scene changes and the
 * end of the engine. Destroy only marks an object and its children, and the removal happens at the
 * end of a frame, while DestroyImmediate acts at once. Ref handles let the tests ask whether an
 * object is gone without touching the freed object, and recorders log the callbacks with their
 * frame numbers. Lookups go by name, path, tag or component type, and most of the rules tested
 * concern what inactive objects hide.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

using ::testing::ElementsAre;

class GameObjectTest : public EngineTest {
  protected:
    std::vector<std::string> journal;
};

TEST_F(GameObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child", parent->transform());
    auto* recorder = child->AddComponent<Recorder>(journal, "child");
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> recorderRef(recorder);
    bool aliveDuringLateUpdate = false;

    auto* driver = GameObject::Create("Driver")->AddComponent<Recorder>(journal, "driver");
    driver->onUpdate = [&] {
        GameObject::Destroy(parent);
        // The mark reaches the child within the Destroy call itself, although only the parent was
        // named.
        EXPECT_TRUE(child->IsPendingDestroy());
    };
    // The sample is taken in the Render phase, after Update and LateUpdate, to show that the child
    // outlives the Destroy call made earlier in the frame.
    engine->AddHook(EFramePhase::Render, [&] { aliveDuringLateUpdate = static_cast<bool>(childRef); });
    engine->Step();
    EXPECT_TRUE(aliveDuringLateUpdate);
    EXPECT_TRUE(parentRef.IsGone());
    EXPECT_TRUE(childRef.IsGone());
    EXPECT_TRUE(recorderRef.IsGone());
    EXPECT_THAT(journal, ::testing::Contains("child:OnDestroy@1"));
    EXPECT_EQ(GameObject::Find("Child"), nullptr);
    // Only the driver's object is left, as the child was never a root.
    EXPECT_EQ(engine->ActiveScene().rootCount(), 1u);
}

TEST_F(GameObjectTest, DestroyComponentLeavesTheObject) {
    GameObject* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>(journal, "a");
    Ref<Recorder> ref(r);
    GameObject::Destroy(r);
    // A component marked for destruction can still be found until the frame ends. It even gets its
    // first Start, Update and LateUpdate in frame 1 before OnDisable and OnDestroy.
    EXPECT_EQ(go->GetComponent<Recorder>(), r);
    engine->Step();
    EXPECT_TRUE(ref.IsGone());
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_THAT(journal, ::testing::ElementsAre("a:Awake@0", "a:OnEnable@0", "a:Start@1", "a:Update@1",
                                                "a:LateUpdate@1", "a:OnDisable@1", "a:OnDestroy@1"));

    // An object cannot lose its Transform, so the request is refused with a log message and the
    // object stays as it is.
    GameObject::Destroy(go->transform());
    engine->Step();
    EXPECT_TRUE(log->Contains("Cannot destroy the Transform of \"A\"; destroy the object instead"));
    EXPECT_NE(go->transform(), nullptr);
}

TEST_F(GameObjectTest, DestroyImmediateIsAtOnce) {
    GameObject* go = GameObject::Create("A");
    go->AddComponent<Recorder>(journal, "a");
    Ref<GameObject> ref(go);
    GameObject::DestroyImmediate(go);
    EXPECT_TRUE(ref.IsGone());
    // There is no Start entry, because no frame ran between adding and destroying.
    EXPECT_THAT(journal, ElementsAre("a:Awake@0", "a:OnEnable@0", "a:OnDisable@0", "a:OnDestroy@0"));
    engine->Step();  // nothing left that could run
    EXPECT_EQ(journal.size(), 4u);
}

TEST_F(GameObjectTest, ComponentQueries) {
    GameObject* root = GameObject::Create("Root");
    GameObject* mid = GameObject::Create("Mid", root->transform());
    GameObject* leaf = GameObject::Create("Leaf", mid->transform());
    auto* leafRecorder = leaf->AddComponent<Recorder>(journal, "leaf");
    auto* rootRecorder = root->AddComponent<Recorder>(journal, "root");
    auto* second = root->AddComponent<Recorder>(journal, "root2");

    EXPECT_EQ(root->GetComponent<Recorder>(), rootRecorder);
    EXPECT_THAT(root->GetComponents<Recorder>(), ElementsAre(rootRecorder, second));
    EXPECT_EQ(root->GetComponent<Transform>(), root->transform());
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), leafRecorder);
    // The search begins at the object itself, and asking for the base type Behaviour matches the
    // Recorder.
    EXPECT_EQ(leaf->GetComponentInParent<Behaviour>(), leafRecorder);
    // Leaf becomes inactive through Mid. Searches then skip it unless the argument true asks for
    // inactive objects too: from Root that makes 2 recorders without it and 3 with it.
    mid->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), leafRecorder);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 2u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(leafRecorder->gameObject(), leaf);
    EXPECT_EQ(leafRecorder->transform(), leaf->transform());
    EXPECT_EQ(leafRecorder->name(), "Leaf");
    EXPECT_EQ(root->tag(), "Untagged");
    EXPECT_EQ(root->layer(), 0);
}

TEST_F(GameObjectTest, FindByNamePathAndTag) {
    GameObject* canvas = GameObject::Create("Canvas");
    GameObject* panel = GameObject::Create("Panel", canvas->transform());
    GameObject* button = GameObject::Create("Button", panel->transform());
    GameObject* other = GameObject::Create("Other");
    // A second object with the same name and tag, so that the results show which match is
    // preferred.
    GameObject* otherButton = GameObject::Create("Button", other->transform());
    button->SetTag("Player");
    otherButton->SetTag("Player");

    EXPECT_EQ(GameObject::Find("Button"), button);  // depth first, roots in order
    // A path without a leading slash may begin at an object that is not a root.
    EXPECT_EQ(GameObject::Find("Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("Other/Button"), otherButton);
    EXPECT_EQ(GameObject::Find("/Canvas/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Panel/Button"), nullptr);  // anchored paths start at a root
    // Each path step must be a direct child, and Button lies one level deeper, under Panel.
    EXPECT_EQ(GameObject::Find("Canvas/Button"), nullptr);
    EXPECT_EQ(GameObject::Find("Missing"), nullptr);
    EXPECT_EQ(GameObject::Find(""), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), button);
    EXPECT_THAT(GameObject::FindGameObjectsWithTag("Player"), ElementsAre(button, otherButton));

    panel->SetActive(false);  // inactive objects are not found
    // Deactivating Panel hides the Button below it as well, so the search goes on to the one under
    // Other.
    EXPECT_EQ(GameObject::Find("Button"), otherButton);
    EXPECT_EQ(GameObject::Find("Panel"), nullptr);
    EXPECT_THAT(GameObject::FindGameObjectsWithTag("Player"), ElementsAre(otherButton));
    EXPECT_EQ(canvas->transform()->Find("Panel/Button"), button->transform());  // but children are
}

TEST_F(GameObjectTest, LoadSceneKeepsOnlySurvivors) {
    GameObject* manager = GameObject::Create("GameManager");
    GameObject* child = GameObject::Create("Child", manager->transform());
    // Called on a child, it moves the root above it with the whole tree, which is why both report
    // the survivor scene.
    GameObject::DontDestroyOnLoad(child);  // the whole root goes
    GameObject* loading = GameObject::Create("Loading");
    loading->AddComponent<Recorder>(journal, "loading");
    Ref<GameObject> managerRef(manager), loadingRef(loading);
    EXPECT_EQ(manager->scene(), &engine->SurvivorScene());
    EXPECT_EQ(child->scene(), &engine->SurvivorScene());

    auto* trigger = GameObject::Create("Trigger")->AddComponent<Recorder>(journal, "trigger");
    trigger->onUpdate = [&] {
        // The trigger belongs to the outgoing scene too. The delay until the end of the frame is
        // what lets its callback go on after this call.
        Scene& next = engine->LoadScene("Game");
        EXPECT_EQ(next.name(), "Game");
        EXPECT_EQ(GameObject::Find("Loading"), nullptr);  // the old scene is no longer loaded
        EXPECT_TRUE(static_cast<bool>(loadingRef));       // but its objects last until the frame ends
        trigger->onUpdate = nullptr;
    };
    engine->Step();
    EXPECT_TRUE(loadingRef.IsGone());
    EXPECT_TRUE(static_cast<bool>(managerRef));
    // The survivors can still be found by name although they are not in the active scene.
    EXPECT_EQ(GameObject::Find("GameManager/Child"), child);
    EXPECT_THAT(journal, ::testing::Contains("loading:OnDestroy@1"));
    EXPECT_EQ(engine->ActiveScene().name(), "Game");
    // Survivors are not counted here, and Loading and Trigger went with the old scene, so the new
    // scene starts empty.
    EXPECT_EQ(engine->ActiveScene().rootCount(), 0u);

    // New objects go into the scene that is active when they are created, now Game, so the next
    // load takes this one away.
    GameObject* fresh = GameObject::Create("Fresh");
    EXPECT_EQ(fresh->scene(), &engine->ActiveScene());
    engine->LoadScene("Again");  // outside a frame: at once
    EXPECT_EQ(GameObject::Find("Fresh"), nullptr);
    EXPECT_NE(GameObject::Find("GameManager"), nullptr);
}

TEST_F(GameObjectTest, DestroyingTheEngineDestroysEverything) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>(journal, "a");
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Recorder>(journal, "b");
    // Puts one object in each scene, to show that shutdown clears the survivors as well as the
    // active scene.
    GameObject::DontDestroyOnLoad(b);
    Ref<GameObject> ra(a), rb(b);
    // The Ref handles outlive the engine and must still answer IsGone afterwards.
    engine.reset();
    EXPECT_TRUE(ra.IsGone());
    EXPECT_TRUE(rb.IsGone());
    // Both entries carry frame 0 because the engine was never stepped. OnDestroy runs on shutdown
    // without waiting for the end of a frame.
    EXPECT_THAT(journal, ::testing::Contains("a:OnDestroy@0"));
    EXPECT_THAT(journal, ::testing::Contains("b:OnDestroy@0"));
    // Current must be empty after the shutdown, and the engine made next takes its place with a
    // frame count of 0.
    EXPECT_EQ(Engine::Current(), nullptr);
    MakeEngine(FixedSettings(10));
    EXPECT_EQ(Engine::Current(), engine.get());
    EXPECT_EQ(Time::frameCount(), 0u);
}

}  // namespace
}  // namespace rf::engine::testing
