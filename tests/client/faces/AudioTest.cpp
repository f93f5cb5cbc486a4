// Audio sources as scripts drive them: the clip's state of playing, advanced by the frames.
#include <gtest/gtest.h>

#include "client/faces/bind.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "script/Stack.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

class AudioFace : public test::FaceFixture {
  protected:
    // The base SetUp must run first, because the binding and the push below use the script state.
    // The clip becomes the global bell, which the test scripts refer to by name.
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll});
        // Half a second of sound at 10 samples a second.
        auto clip = std::make_shared<engine::AudioClip>("Sound/bell.wav", 1, 10, 16, 5,
                                                        std::vector<std::uint8_t>(10, 0));
        script::Stack<std::shared_ptr<engine::AudioClip>>::Push(state->Raw(), clip);
        lua_setglobal(state->Raw(), "bell");
    }
};

TEST_F(AudioFace, SourcesPlayPauseAndStop) {
    // src is left global because the later Run and Eval calls are separate chunks and could not
    // see a local.
    Run(R"(
        local go = GameObject.New("Music")
        src = go:AddComponent(AudioSource)
        src.playOnAwake = false
        src.clip = bell
        src.loop = true
        src.volume = 2
        src:Play()
    )");
    // The volume was set to 2 and is clamped to 1.
    EXPECT_EQ(Eval<double>("src.volume"), 1.0);
    // Seven steps of 0.1 s pass the end of the looping half-second clip once, so the time reads
    // 0.7 - 0.5 = 0.2.
    Steps(7);
    EXPECT_NEAR(Eval<double>("src.time"), 0.2, 1e-4);
    Run("src:Pause()");
    EXPECT_FALSE(Eval<bool>("src.isPlaying"));
    Run("src:UnPause(); src.loop = false");
    // With looping off, playback resumes at 0.2 and reaches the end at 0.5 after three steps.
    Steps(3);
    EXPECT_FALSE(Eval<bool>("src.isPlaying"));
    EXPECT_EQ(Eval<std::string>("src.clip.name"), "bell");
    Run("src.time = 0.25; src:Play(); src:Stop()");
    EXPECT_EQ(Eval<double>("src.time"), 0.0);
    EXPECT_NE(ErrorOf("src.isPlaying = true").find("read-only"), std::string::npos);
}

TEST_F(AudioFace, AClipAtAPointGoesWhenItEnds) {
    Run("AudioSource.PlayClipAtPoint(bell, {x = 0, y = 0, z = 5})");
    Run("AudioSource.PlayClipAtPoint(bell, {x = 1, y = 0, z = 0}, 0.5)");
    Run("AudioSource.PlayClipAtPoint(nil, {x = 1, y = 0, z = 0})");
    // Three calls leave two objects, since the nil clip is accepted but creates nothing.
    EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag(engine::GameObject::DEFAULT_TAG).size(), 2u);
    Steps(7);
    EXPECT_EQ(engine::GameObject::Find(engine::AudioSource::ONE_SHOT_NAME), nullptr);
}

}  // namespace
}  // namespace rf
