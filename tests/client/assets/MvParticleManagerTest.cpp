// Particle effects by id from a real bundle, through the asset request service on a fixed clock at
// 10 frames a second: cached templates, one-shot lifetimes, stopping by parent, the enable switch and
// the material copies an instance takes with it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>

#include "client/assets/AssetRequestService.h"
#include "client/assets/MvParticleManager.h"
#include "client/assets/bind.h"
#include "client/faces/bind.h"
#include "client/update/bind.h"
#include "core/assets/BundleWriter.h"
#include "engine/Paths.h"
#include "engine/Transform.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

using engine::GameObject;
using engine::Ref;

// A one-shot effect whose longest system is an inactive child: 0.5 s of delay and 1 s of emission.
constexpr const char* SPARKS = R"({"objects": [{"name": "Sparks", "components": [
    {"kind": "ParticleSystem", "duration": 1.0, "loop": false},
    {"kind": "ParticleSystemRenderer", "materials": [{"name": "Glow"}]}],
  "children": [{"name": "Late", "activeSelf": false, "components": [
    {"kind": "ParticleSystem", "duration": 1.0, "startDelay": 0.5, "loop": false}]}]}]})";
// No particle system at all: lifetime 0.
constexpr const char* EMPTY = R"({"objects": [{"name": "Nothing"}]})";
constexpr const char* AURA = R"({"objects": [{"name": "Aura", "components": [
    {"kind": "ParticleSystem", "duration": 2.0, "loop": true}]}]})";

class ParticleManagerTest : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterUpdateBindings, &RegisterAssetsBindings});
        RegisterAssetsKinds(engine->Kinds());
        std::filesystem::create_directories(engine::Paths::persistentDataPath());
        Bundle("fx", {{7, SPARKS}, {8, EMPTY}, {9, AURA}});
        AssetRequestService::Current().SetCatalog(
            [this](const std::string& name) -> std::optional<AssetBundleRecord> {
                if (auto it = catalog_.find(name); it != catalog_.end())
                    return AssetBundleRecord{it->second, {}};
                return std::nullopt;
            });
    }

    void Bundle(const std::string& name, std::vector<std::pair<int, const char*>> effects) {
        core::BundleWriter w;
        for (auto [id, scene] : effects) {
            core::BundleEntry e;
            std::string key = MvParticleManager::AssetName(static_cast<std::uint16_t>(id));
            e.path = "Effects/" + key + ".prefab";
            e.type = core::EAssetType::Particle;
            std::string text(scene);
            w.Add(e, std::vector<std::uint8_t>(text.begin(), text.end()));
            catalog_[key] = name;
        }
        auto bytes = w.Finish();
        std::ofstream(std::filesystem::path(engine::Paths::persistentDataPath()) / (name + ".abpak"),
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::size_t Live(std::uint16_t id) { return MvParticleManager::LiveInstances(id).size(); }
    std::size_t Requests() { return AssetRequestService::Current().assetRequests().size(); }
    // Steps until done holds; the frame in which it came true (the last one stepped).
    std::uint64_t StepUntil(const std::function<bool()>& done, int limit = 60) {
        for (int f = 0; f < limit && !done(); ++f) Steps(1);
        EXPECT_TRUE(done());
        return engine::Time::frameCount();
    }
    // Until every request has been delivered or dropped.
    void Settle() {
        StepUntil([this] { return Requests() == 0; });
    }

    std::map<std::string, std::string> catalog_;
};

TEST_F(ParticleManagerTest, AssetNamesHaveFiveDigitsAtLeast) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0, "Particle_00000"}, {7, "Particle_00007"}, {1234, "Particle_01234"}, {65535, "Particle_65535"}};
    for (auto [id, name] : cases) EXPECT_EQ(MvParticleManager::AssetName(id), name);
}

TEST_F(ParticleManagerTest, AOneShotEffectLivesForItsLongestSystem) {
    Run("MvParticleManager.Play(7, nil, Vector3 and Vector3.New(1, 2, 3) or {x = 1, y = 2, z = 3})");
    std::uint64_t spawned = StepUntil([&] { return Live(7) == 1; });
    std::vector<MvParticleManager*> live = MvParticleManager::LiveInstances(7);
    ASSERT_EQ(live.size(), 1u);
    GameObject* instance = live[0]->gameObject();
    Ref<GameObject> held(instance);
    EXPECT_EQ(instance->name(), "Particle_00007");
    EXPECT_EQ(live[0]->particleId(), 7);
    EXPECT_EQ(instance->transform()->parent(), MvParticleManager::particleRoot()->transform());
    EXPECT_EQ(MvParticleManager::particleRoot()->name(), "MvParticleManager");
    EXPECT_EQ(instance->transform()->localPosition().y, 2.f);
    EXPECT_FLOAT_EQ(MvParticleManager::Lifetime(*instance), 1.5f);

    // 1.5 s after the frame it was spawned in is 15 frames later.
    std::uint64_t gone = StepUntil([&] { return !held; });
    EXPECT_EQ(gone - spawned, 15u);
    EXPECT_EQ(Live(7), 0u);

    // Now cached: a spawn happens inside the call, and an effect without systems goes at the frame's end.
    Run("MvParticleManager.Play(7, nil)");
    EXPECT_EQ(Live(7), 1u);
    EXPECT_EQ(Requests(), 0u);
    Run("MvParticleManager.PreLoad(8)");
    Settle();
    Run("MvParticleManager.Play(8, nil)");
    ASSERT_EQ(Live(8), 1u);
    Ref<GameObject> empty(MvParticleManager::LiveInstances(8)[0]->gameObject());
    Steps(1);
    EXPECT_FALSE(empty);
    EXPECT_EQ(Live(8), 0u);
}

TEST_F(ParticleManagerTest, StopByIdAndParent) {
    Run("left = GameObject.New('Left'); right = GameObject.New('Right')");
    GameObject* left = GameObject::Find("Left");
    GameObject* right = GameObject::Find("Right");
    Run("MvParticleManager.PreLoad(9)");
    Settle();
    Run(R"(
        MvParticleManager.PlayLoop(9, left)
        MvParticleManager.PlayLoop(9, left.transform)
        MvParticleManager.PlayLoop(9, right)
        MvParticleManager.PlayLoop(9, nil)
        MvParticleManager.Play(7, right)
    )");
    Steps(60);  // looping instances outlive any one-shot
    EXPECT_EQ(Live(9), 4u);
    Run("MvParticleManager.Stop(9, left)");
    Steps(1);
    EXPECT_EQ(Live(9), 2u);
    EXPECT_EQ(left->transform()->childCount(), 0);
    EXPECT_EQ(right->transform()->childCount(), 1);
    Run("MvParticleManager.Stop(9)");
    Steps(1);
    EXPECT_EQ(Live(9), 0u);

    Run("MvParticleManager.PlayLoop(9, left); MvParticleManager.PlayLoop(7, right)");
    Run("MvParticleManager.Stop()");
    Steps(1);
    EXPECT_EQ(Live(9) + Live(7), 0u);
    EXPECT_EQ(left->transform()->childCount() + right->transform()->childCount(), 0);

    // An instance that goes with its parent leaves the live list too.
    Run("MvParticleManager.PlayLoop(9, left)");
    GameObject::Destroy(left);
    Steps(1);
    EXPECT_EQ(Live(9), 0u);
}

TEST_F(ParticleManagerTest, TheSwitchGatesNewSpawnsOnly) {
    Run("MvParticleManager.PreLoad(9)");
    Settle();
    Run("MvParticleManager.PlayLoop(9, nil)");
    // Switching off stops what plays and refuses cached and uncached effects alike.
    Run("MvParticleManager.SwitchParticle(false)");
    Steps(1);
    EXPECT_EQ(Live(9), 0u);
    Run("MvParticleManager.PlayLoop(9, nil); MvParticleManager.Play(7, nil)");
    EXPECT_EQ(Requests(), 0u);
    Settle();
    EXPECT_EQ(Live(9) + Live(7), 0u);

    // A request made while on still spawns when it arrives after the switch went off.
    Run("MvParticleManager.SwitchParticle(true); MvParticleManager.Play(7, nil); "
        "MvParticleManager.SwitchParticle(false)");
    Settle();
    EXPECT_EQ(Live(7), 1u);
}

TEST_F(ParticleManagerTest, LoadAnswersEveryCallerAndRetriesFailures) {
    Run(R"(
        got = {}
        MvParticleManager.Load(9, function(name, t) got[#got + 1] = name .. ":" .. tostring(t ~= nil) end)
        MvParticleManager.Load(9, function(name, t) got[#got + 1] = "second:" .. tostring(t ~= nil); first = t end)
        MvParticleManager.Load(42, function(name, t) got[#got + 1] = name .. ":" .. tostring(t ~= nil) end)
    )");
    Settle();
    // Each answer in its own time (a name no bundle holds is known at once); both callers of 9 heard.
    EXPECT_EQ(Eval<std::string>("(function() table.sort(got); return table.concat(got, ' ') end)()"),
              "Particle_00009:true Particle_00042:false second:true");
    // Cached: answered inside the call with the same template.
    Run("MvParticleManager.Load(9, function(name, t) same = rawequal(t, first) or t == first; at_once = true "
        "end)");
    EXPECT_EQ(Eval<bool>("at_once"), true);
    EXPECT_EQ(Eval<bool>("same"), true);

    // The failure was not cached: once a bundle holds the effect, the next request finds it.
    Bundle("more", {{42, AURA}});
    Run("MvParticleManager.Load(42, function(name, t) late = tostring(t ~= nil) end)");
    Settle();
    EXPECT_EQ(GlobalString("late"), "true");
}

TEST_F(ParticleManagerTest, AnInstanceTakesItsMaterialCopiesWithIt) {
    Run("MvParticleManager.PreLoad(9)");
    Run("MvParticleManager.PreLoad(7)");
    Settle();
    Run("MvParticleManager.PlayLoop(7, nil)");
    ASSERT_EQ(Live(7), 1u);
    auto* renderer = MvParticleManager::LiveInstances(7)[0]->GetComponent<engine::ParticleSystemRenderer>();
    ASSERT_NE(renderer, nullptr);
    std::shared_ptr<engine::Material> shared = renderer->sharedMaterial();
    std::shared_ptr<engine::Material> copy = renderer->material();
    EXPECT_EQ(shared->name(), "Glow");
    EXPECT_EQ(copy->name(), "Glow (Instance)");
    Run("MvParticleManager.Stop(7)");
    Steps(1);
    EXPECT_FALSE(copy->IsAlive());
    EXPECT_TRUE(shared->IsAlive());
}

TEST_F(ParticleManagerTest, AParentGoneBeforeTheTemplateArrivesGetsNothing) {
    Run("holder = GameObject.New('Holder')");
    GameObject* holder = GameObject::Find("Holder");
    Run("MvParticleManager.Play(7, holder)");
    GameObject::Destroy(holder);
    Settle();
    EXPECT_EQ(Live(7), 0u);
    EXPECT_EQ(GameObject::Find("Particle_00007"), nullptr);
}

TEST_F(ParticleManagerTest, TheFullFormAndTheParticleRootFromScripts) {
    Run(R"(
        MvParticleManager.Play(9, true, nil, {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 0, w = 1}, 5, "Effects/Aura")
    )");
    Settle();
    ASSERT_EQ(Live(9), 1u);
    EXPECT_EQ(Eval<std::string>("MvParticleManager.particleRoot.name"), "MvParticleManager");
    EXPECT_EQ(Eval<int>("MvParticleManager.particleRoot.transform:GetChild(0):GetComponent('"
                        "MvParticleManager').particleId"),
              9);
    EXPECT_EQ(Eval<double>("MvParticleManager.particleRoot.transform:GetChild(0).localPosition.y"), 1.0);
    Steps(100);
    EXPECT_EQ(Live(9), 1u);  // looping: only a Stop ends it
}

}  // namespace
}  // namespace rf
