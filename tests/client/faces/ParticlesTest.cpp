// Particle systems and their renderers as scripts reach them, through the system or its `main`.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class ParticlesFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll});
    }
};

TEST_F(ParticlesFace, SystemsPlayWithTheirChildrenAndStop) {
    // ps and sub are global so that later chunks can reach them. The start lifetime of 0 is set on
    // the parent only; the child keeps its default.
    Run(R"(
        local root = GameObject.New("Fx")
        local child = GameObject.New("Sub")
        child.transform:SetParent(root.transform)
        ps = root:AddComponent(ParticleSystem)
        sub = child:AddComponent("ParticleSystem")
        ps:Stop(true, ParticleSystem.EStopBehavior.StopEmittingAndClear)
        ps.main.duration = 1
        ps.loop = false
        ps.main.startDelayMultiplier = 0.5
        ps.startLifetime = 0
        ps:Play(false)
    )");
    // The delay was set through main and is read from the system itself, so both must lead to the
    // same value.
    EXPECT_EQ(Eval<double>("ps.startDelay"), 0.5);
    EXPECT_TRUE(Eval<bool>("ps.isPlaying"));
    EXPECT_FALSE(Eval<bool>("sub.isPlaying"));
    Run("ps:Play()");
    EXPECT_TRUE(Eval<bool>("sub.isPlaying"));
    Steps(8);
    EXPECT_TRUE(Eval<bool>("ps.isEmitting"));
    // Eight steps make 0.8 s, and the start delay of 0.5 s is not counted, which leaves 0.3.
    EXPECT_NEAR(Eval<double>("ps.time"), 0.3, 1e-4);
    // Stopping without arguments also stops the child, but it lets existing particles live, so
    // only the later Clear ends them.
    Run("ps:Stop()");
    EXPECT_FALSE(Eval<bool>("ps:IsAlive(false)"));
    EXPECT_FALSE(Eval<bool>("sub.isPlaying"));
    EXPECT_TRUE(Eval<bool>("ps:IsAlive()"));  // the child's particles live on
    Run("ps:Clear()");
    EXPECT_FALSE(Eval<bool>("ps:IsAlive()"));
}

TEST_F(ParticlesFace, RenderersHandOutTheirOwnMaterialCopies) {
    // Without an assigned material the getters give nil or an empty list instead of creating a
    // copy.
    Run(R"(
        local go = GameObject.New("Fx")
        r = go:AddComponent(ParticleSystemRenderer)
        assert(r.sharedMaterial == nil and r.material == nil and #r.materials == 0)
    )");
    EXPECT_EQ(Eval<int>("#r.sharedMaterials"), 0);
}

}  // namespace
}  // namespace rf
