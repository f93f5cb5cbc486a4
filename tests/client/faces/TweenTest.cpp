// Tweens and sequences as scripts drive them.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "engine/tween/TweenManager.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class TweenFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterScene, &faces::RegisterTween});
    }
    // The manager is a single shared instance, so tweens left over here would still be there in
    // the next test. They go before the base fixture takes down its side.
    void TearDown() override {
        Tweens().Reset();
        FaceFixture::TearDown();
    }
    void Push(const char* name, engine::Tween* tween) {
        script::Stack<engine::Tween*>::Push(state->Raw(), tween);
        lua_setglobal(state->Raw(), name);
    }
    // Advances the manager in steps of 0.1 s, passing the same delta for both arguments, so
    // Run(1.0f) makes ten updates. This overload hides the base class's Run for script text, which
    // the using line below brings back.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) Tweens().Update(0.1f, 0.1f);
    }
    using FaceFixture::Run;

    static engine::TweenManager& Tweens() { return engine::TweenManager::Instance(); }
    float value = 0;
};

TEST_F(TweenFace, EveryKindCarriesTheTweenMembers) {
    auto* number = Tweens().Value(0.0f, 1.0f, 0.5f);
    auto* sequence = Tweens().NewSequence();
    Push("number", number);
    // Pushed with its own type, since Push takes a base Tween pointer and the script calls Append
    // on this one.
    script::Stack<engine::Sequence*>::Push(state->Raw(), sequence);
    lua_setglobal(state->Raw(), "sequence");
    Run(R"(
        for _, t in ipairs({number, sequence}) do
            for _, name in ipairs({"Play", "Pause", "Restart", "Kill", "IsPlaying", "IsActive", "IsComplete", "OnComplete"}) do
                assert(type(t[name]) == "function", name)
            end
        end
        number:OnComplete(function() numberDone = (numberDone or 0) + 1 end)
        sequence:Append(number)
        sequence:OnComplete(function() sequenceDone = true end)
        assert(sequence:IsPlaying())
    )");
    Run(1.0f);
    // The 0.5 s tween ends well within the 1 s run, and its own callback came once although it
    // sits inside the sequence.
    EXPECT_TRUE(Eval<bool>("numberDone == 1 and sequenceDone == true"));
    auto* paused = Tweens().Value(0.0f, 1.0f, 0.3f);
    Push("paused", paused);
    Run("paused:Pause() assert(not paused:IsPlaying()) paused:Play() assert(paused:IsPlaying()) "
        "paused:Kill()");
    Run(0.5f);
    EXPECT_TRUE(Eval<bool>("IsNull(paused) or not paused:IsActive()"));
}

}  // namespace
}  // namespace rf
