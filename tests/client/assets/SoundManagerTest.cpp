// The framework's sound manager: clips from the built-in resources kept by path, the music on its
// object's source, one-shot effects, and the two preferences that gate them.
#include <gtest/gtest.h>

#include <fstream>

#include "client/assets/SoundManager.h"
#include "client/context/Facade.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/assets/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "support/LogCapture.h"
#include "support/PcmWav.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

// One second of silence, mono.
std::string Wav(std::uint32_t rate = 8000) {
    // As many samples as the rate has per second make one second at any rate: 8000 / 8000 = 1.
    return test::PcmWav(1, rate, rate);
}

// Gives each test three short clips in a temporary application folder, an engine reading from it,
// and a sound manager beside an audio source on the same object.
class SoundManagerTest : public ::testing::Test {
  protected:
    SoundManagerTest() {
        for (const char* name : {"bgm_main", "bgm_fight", "hit"}) {
            // A clip's path leaves out "Resources" and the extension: app/Resources/Sound/hit.wav
            // is loaded as "Sound/hit".
            auto file = dir_.Path() / "app/Resources/Sound" / (std::string(name) + ".wav");
            std::filesystem::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << Wav();
        }
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        settings.appPath = dir_.Path() / "app";
        settings.dataPath = dir_.Path() / "data";
        engine_ = std::make_unique<engine::Engine>(settings);
        auto& facade = Facade::Instance();
        // The source goes on the manager object itself, which is where the sound manager finds its
        // music source; the music test checks that audio() is this one.
        music_ = facade.ManagerObject()->AddComponent<engine::AudioSource>();
        // Keeps the source silent until PlayBacksound starts it.
        music_->SetPlayOnAwake(false);
        sounds_ = facade.AddManager<SoundManager>("SoundManager");
        engine_->Step();
    }
    // Ends the engine while the log capture still exists; by declaration order the capture would
    // go first.
    ~SoundManagerTest() override { engine_.reset(); }

    test::TempFolder dir_;
    std::unique_ptr<engine::Engine> engine_;
    test::LogCapture log_;
    engine::AudioSource* music_ = nullptr;
    SoundManager* sounds_ = nullptr;
};

TEST_F(SoundManagerTest, ClipsAreKeptByPathAndMissingOnesAreNone) {
    auto clip = sounds_->LoadAudioClip("Sound/hit");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "hit");
    // The same pointer comes back, so the clip was kept and not decoded again.
    EXPECT_EQ(sounds_->LoadAudioClip("Sound/hit"), clip);
    EXPECT_EQ(sounds_->Get("Sound/hit"), clip);
    EXPECT_EQ(sounds_->LoadAudioClip("Sound/none"), nullptr);
    // A failed load leaves no entry behind under its path.
    EXPECT_EQ(sounds_->Get("Sound/none"), nullptr);
    sounds_->Add("alias", clip);
    // No file is called "alias", so this clip can come only from the kept ones: they are looked at
    // before the resources.
    EXPECT_EQ(sounds_->LoadAudioClip("alias"), clip);
}

TEST_F(SoundManagerTest, MusicStartsOnceStaysWhileItsNameMatchesAndStopsClearingTheClip) {
    EXPECT_EQ(sounds_->audio(), music_);
    sounds_->PlayBacksound("Sound/bgm_main", true);
    ASSERT_TRUE(music_->clip());
    EXPECT_TRUE(music_->isPlaying());
    EXPECT_TRUE(music_->loop());
    for (int i = 0; i < 6; ++i) engine_->Step();
    const float playedFor = music_->time();
    EXPECT_GT(playedFor, 0.f);
    // A name that contains the playing clip's name: that music is on, nothing changes.
    sounds_->PlayBacksound("Sound/bgm_main_again", true);
    // There is no file "bgm_main_again". Had the manager tried to load it, the clip would now be
    // null, so the name check must come before the load.
    EXPECT_EQ(music_->clip()->name(), "bgm_main");
    // No frame has run since playedFor was read, so an exact match means the music was not
    // restarted.
    EXPECT_FLOAT_EQ(music_->time(), playedFor);
    // Other music replaces it from the start.
    sounds_->PlayBacksound("Sound/bgm_fight", true);
    EXPECT_EQ(music_->clip()->name(), "bgm_fight");
    EXPECT_FLOAT_EQ(music_->time(), 0.f);
    sounds_->PlayBacksound("Sound/bgm_fight", false);
    EXPECT_FALSE(music_->isPlaying());
    EXPECT_EQ(music_->clip(), nullptr);
    // Music that is not there plays silence.
    sounds_->PlayBacksound("Sound/none", true);
    // The source holds no clip afterwards, and the request does not throw.
    EXPECT_EQ(music_->clip(), nullptr);
}

TEST_F(SoundManagerTest, PreferencesGateByBeingExactlyOne) {
    struct Case {
        std::optional<int> value;
        bool allowed;
    };
    // No stored value counts as 1. Any other number refuses, so 2 is as much "off" as 0.
    for (const Case& c : {Case{std::nullopt, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
        // Clears what the case before stored; the first case depends on both keys being absent.
        engine::Preferences::DeleteAll();
        if (c.value) {
            engine::Preferences::SetInt(SoundManager::BACK_SOUND_KEY, *c.value);
            engine::Preferences::SetInt(SoundManager::SOUND_EFFECT_KEY, *c.value);
        }
        EXPECT_EQ(SoundManager::CanPlayBackSound(), c.allowed) << c.value.value_or(-1);
        EXPECT_EQ(SoundManager::CanPlaySoundEffect(), c.allowed) << c.value.value_or(-1);
        sounds_->Play(sounds_->LoadAudioClip("Sound/hit"), {1, 2, 3});
        // Play returns nothing to check, so the test looks for the object that a one-shot sound
        // creates under this fixed name.
        engine::GameObject* shot = engine::GameObject::Find(engine::AudioSource::ONE_SHOT_NAME);
        EXPECT_EQ(shot != nullptr, c.allowed) << c.value.value_or(-1);
        if (shot) {
            EXPECT_FLOAT_EQ(shot->transform()->position().y, 2.f);
            // Destroyed and stepped away before the next case. A shot left over from value 1 would
            // be found in the case for 0 and look like a sound that was let through.
            engine::GameObject::Destroy(shot);
            engine_->Step();
        }
    }
}

}  // namespace
}  // namespace rf
