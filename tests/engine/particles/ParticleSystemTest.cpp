#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/LayerMask.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneLoader.h"
#include "support/EngineFixture.h"

namespace rf::engine::testing {
namespace {

// The fixture runs at 10 frames a second: a frame is 0.1 s of game time.
class ParticleSystemTest : public EngineTest {
  protected:
    ParticleSystem* System(GameObject* object, float duration, bool loop, float delay = 0.f,
                           float lifetime = 0.3f) {
        auto* system = object->AddComponent<ParticleSystem>();
        system->SetPlayOnAwake(false);
        system->SetDuration(duration);
        system->SetLoop(loop);
        system->SetStartDelay(delay);
        system->SetStartLifetime(lifetime);
        return system;
    }
};

TEST_F(ParticleSystemTest, AOneShotEmitsAfterItsDelayThenItsParticlesDie) {
    auto* system = System(GameObject::Create("Fx"), 1.f, false, 0.5f);
    system->Play();
    EXPECT_TRUE(system->isPlaying());
    Steps(4);
    EXPECT_FALSE(system->isEmitting());  // 0.4 s: still waiting
    EXPECT_EQ(system->time(), 0.f);
    Steps(2);
    EXPECT_TRUE(system->isEmitting());
    EXPECT_NEAR(system->time(), 0.1f, 1e-4);
    Steps(10);  // 1.6 s: emission over at 1.5, particles live until 1.8
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->IsAlive());
    EXPECT_NEAR(system->time(), 1.f, 1e-4);
    Steps(3);
    EXPECT_FALSE(system->IsAlive());
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleSystemTest, LoopingRunsUntilStoppedAndStopLetsParticlesFinish) {
    auto* system = System(GameObject::Create("Fx"), 0.5f, true);
    system->Play();
    Steps(12);
    EXPECT_TRUE(system->isEmitting());
    EXPECT_NEAR(system->time(), 0.2f, 1e-4);  // 1.2 s into 0.5 s cycles
    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->IsAlive());
    Steps(4);  // particles of the last 0.3 s
    EXPECT_FALSE(system->IsAlive());

    system->Play();
    Steps(2);
    system->Stop(true, EParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(system->IsAlive());
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleSystemTest, PauseHoldsTheTimelineAndStoppingInTheDelayLeavesNothing) {
    auto* system = System(GameObject::Create("Fx"), 1.f, false);
    system->Play();
    Steps(3);
    system->Pause();
    EXPECT_TRUE(system->isPaused());
    Steps(5);
    EXPECT_NEAR(system->time(), 0.3f, 1e-4);
    system->Play();
    Steps(1);
    EXPECT_NEAR(system->time(), 0.4f, 1e-4);

    auto* late = System(GameObject::Create("Late"), 1.f, false, 2.f);
    late->Play();
    Steps(1);
    EXPECT_TRUE(late->IsAlive());
    late->Stop();
    EXPECT_FALSE(late->IsAlive());
}

TEST_F(ParticleSystemTest, ChildrenPlayAndStopWithTheParent) {
    GameObject* root = GameObject::Create("Fx");
    GameObject* child = GameObject::Create("Child", root->transform());
    GameObject* hidden = GameObject::Create("Hidden", root->transform());
    hidden->SetActive(false);
    auto* parent = System(root, 0.2f, false, 0.f, 0.f);
    auto* sub = System(child, 1.f, false, 0.f, 0.f);
    auto* off = System(hidden, 1.f, false);
    parent->Play();
    EXPECT_TRUE(sub->isPlaying());
    EXPECT_FALSE(off->isPlaying());  // inactive objects are left alone
    Steps(5);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive());  // its child still runs
    parent->Stop(false);
    EXPECT_TRUE(sub->isPlaying());
    parent->Stop();
    Steps(1);
    EXPECT_FALSE(parent->IsAlive());
}

TEST_F(ParticleSystemTest, PlayOnAwakeAndSettingsClampAndCopy) {
    GameObject* object = GameObject::Create("Fx");
    auto* system = object->AddComponent<ParticleSystem>();
    EXPECT_TRUE(system->isPlaying());  // playOnAwake by default
    system->SetDuration(-3.f);
    EXPECT_GT(system->duration(), 0.f);
    system->SetStartDelayMultiplier(-1.f);
    EXPECT_EQ(system->startDelay(), 0.f);
    system->SetStartDelayMultiplier(0.75f);
    EXPECT_EQ(system->startDelay(), 0.75f);
    system->SetLoop(false);
    auto* copy = GameObject::Instantiate(object)->GetComponent<ParticleSystem>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->startDelay(), 0.75f);
    EXPECT_FALSE(copy->loop());
    object->SetActive(false);
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleSystemTest, RenderersShareMaterialsUntilOneAsksForItsOwn) {
    auto glow = std::make_shared<Material>("Glow");
    GameObject* a = GameObject::Create("A");
    auto* first = a->AddComponent<ParticleSystemRenderer>();
    first->SetSharedMaterials({glow, nullptr});
    auto* second = GameObject::Instantiate(a)->GetComponent<ParticleSystemRenderer>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sharedMaterial(), glow);

    std::shared_ptr<Material> own = first->material();
    EXPECT_NE(own, glow);
    EXPECT_EQ(own->name(), "Glow (Instance)");
    EXPECT_EQ(first->material(), own);  // made once
    EXPECT_EQ(first->materials()[0], own);
    EXPECT_EQ(first->materials()[1], nullptr);
    EXPECT_EQ(second->sharedMaterial(), glow);
}

TEST_F(ParticleSystemTest, ScenesHoldSystemsAndRenderers) {
    SceneLoader loader(engine->Kinds());
    auto roots = loader.InstantiateText(R"({"objects": [{"name": "Fx", "components": [
        {"kind": "ParticleSystem", "duration": 2.5, "loop": false, "startDelay": 0.25, "playOnAwake": false},
        {"kind": "ParticleSystemRenderer", "materials": [{"name": "Smoke"}, null]}]}]})",
                                        "fx.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* system = roots[0]->GetComponent<ParticleSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->duration(), 2.5f);
    EXPECT_EQ(system->startDelayMultiplier(), 0.25f);
    EXPECT_FALSE(system->isPlaying());
    auto* renderer = roots[0]->GetComponent<ParticleSystemRenderer>();
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    EXPECT_EQ(renderer->sharedMaterial()->name(), "Smoke");

    nlohmann::json dump;
    roots[0]->Dump(dump);
    EXPECT_EQ(dump["components"][2]["materials"][0]["name"], "Smoke");
    EXPECT_EQ(dump["components"][2]["materials"][1], nullptr);

    const char* bad[] = {
        R"({"objects": [{"name": "X", "components": [{"kind": "ParticleSystemRenderer", "materials": {}}]}]})",
        R"({"objects": [{"name": "X", "components": [{"kind": "ParticleSystemRenderer", "materials": [{}]}]}]})",
        R"({"objects": [{"name": "X", "components": [{"kind": "ParticleSystemRenderer",
            "materials": [{"name": "A", "shader": "B"}]}]}]})",
        R"({"objects": [{"name": "X", "components": [{"kind": "ParticleSystemRenderer",
            "materials": [{"name": "A", "texture": {"asset": "Nope/none.png"}}]}]}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW(loader.InstantiateText(text, "bad.json"), SceneFileError) << text;
    EXPECT_EQ(GameObject::Find("X"), nullptr);
}

TEST(LayerMaskTest, NamesAndMasks) {
    const std::pair<const char*, int> cases[] = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"ui", -1},
        {"", -1},       {"Nowhere", -1}};
    for (auto [name, layer] : cases) EXPECT_EQ(LayerMask::NameToLayer(name), layer) << name;
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "Nowhere"}), 0b100001);
}

}  // namespace
}  // namespace rf::engine::testing
