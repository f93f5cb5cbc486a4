/*
 * Checks how an AudioSource keeps its play position, and how scenes and prefab templates build
 * objects that carry one. The position moves with the engine's frames, so the tests start a clip,
 * step a known number of 0.1 second frames and compare the time. Clips are made in memory for the
 * timing tests and read from a resource folder for the scene test. The last tests check that a
 * template builds separate trees, and leaves nothing behind when it fails.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AudioClip.h"
#include "engine/assets/PrefabAsset.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/BuiltinAudio.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/scenes/SceneWriter.h"
#include "support/EngineFixture.h"
#include "support/PcmWav.h"
#include "support/TempFolder.h"

namespace rf::engine::testing {
namespace {

// One channel at 10 samples a second: frames of 0.1 s (the fixture's 10 fps) walk it sample by sample.
std::shared_ptr<AudioClip> Clip(std::uint64_t samples, std::string path = "Sound/beep.wav") {
    // Sixteen bits a sample means two bytes each, all zero. Clip(10) holds 20 bytes and lasts one
    // second.
    return std::make_shared<AudioClip>(std::move(path), 1, 10, 16, samples,
                                       std::vector<std::uint8_t>(samples * 2, 0));
}

std::string Wav(std::uint32_t rate, std::uint32_t frames) {
    return rf::test::PcmWav(1, rate, frames);
}

using AudioSourceTest = EngineTest;

TEST_F(AudioSourceTest, PlaysForTheClipsLengthThenStopsAndRewinds) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->SetClip(Clip(10));  // one second
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Started before any frame, the source has every frame counted: nine make 0.9 s, and the tenth
    // reaches the clip's full second, which ends it and sets the time back to 0.
    Steps(9);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.9f, 1e-4);
    Steps(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
}

TEST_F(AudioSourceTest, StartedInsideAFrameCountsFromTheNextOne) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->SetClip(Clip(10));
    Steps(1);
    // A routine or a script starting it during frame 2 has nothing of that frame counted yet.
    engine->AddHook(EFramePhase::BeforeUpdate, [&] {
        if (Time::frameCount() == 2) source->Play();
    });
    Steps(1);
    EXPECT_EQ(source->time(), 0.f);
    Steps(1);
    EXPECT_NEAR(source->time(), 0.1f, 1e-4);
}

TEST_F(AudioSourceTest, LoopPauseSeekAndStop) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->SetClip(Clip(5));  // half a second
    source->SetLoop(true);
    source->Play();
    // Seven frames are 0.7 s on a clip of 0.5 s, so the position wraps to 0.2 s.
    Steps(7);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.2f, 1e-4);

    // Pausing keeps the position, and frames that pass meanwhile are not made up for: after
    // UnPause one frame leads from 0.2 to 0.3 s. Stop, further down, goes back to 0.
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    Steps(3);
    EXPECT_NEAR(source->time(), 0.2f, 1e-4);
    source->UnPause();
    Steps(1);
    EXPECT_NEAR(source->time(), 0.3f, 1e-4);

    source->SetTime(9.f);  // clamped to the clip
    EXPECT_NEAR(source->time(), 0.5f, 1e-4);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);
}

TEST_F(AudioSourceTest, NothingToPlayWithoutALiveClip) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->Play();
    EXPECT_FALSE(source->isPlaying());

    auto clip = Clip(10);
    source->SetClip(clip);
    source->Play();
    Steps(2);
    // Unloading a bundle with its objects takes the clip away under a playing source.
    clip->Destroy();
    Steps(1);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, ANewClipOrASwitchedOffSourceFallsSilent) {
    auto* source = GameObject::Create("Music")->AddComponent<AudioSource>();
    source->SetClip(Clip(10));
    source->Play();
    Steps(3);
    // Changing the clip ends the playing and rewinds, as a position in the old clip means nothing
    // in the new one. Play has to be called again.
    source->SetClip(Clip(20, "Sound/other.wav"));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);

    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectComesAlive) {
    GameObject* object = GameObject::Create("Music");
    // The object is switched off first so that the source does not wake up before it has a clip.
    // Playing on awake is the default, and it starts within SetActive, with no frame needed.
    object->SetActive(false);
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(Clip(10));
    EXPECT_FALSE(source->isPlaying());
    object->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioSourceTest, AClipPlayedAtAPointCleansUpAfterItself) {
    Steps(1);
    AudioSource* source = AudioSource::PlayClipAtPoint(Clip(3), {1, 2, 3}, 0.5f);
    ASSERT_NE(source, nullptr);
    // The object destroys itself when the clip ends, which leaves the plain source pointer
    // dangling. The Ref can still be asked afterwards, and source must not be used past the last
    // step.
    Ref<GameObject> object(source->gameObject());
    EXPECT_EQ(object->name(), AudioSource::ONE_SHOT_NAME);
    EXPECT_EQ(object->transform()->position().y, 2.f);
    EXPECT_EQ(source->volume(), 0.5f);
    EXPECT_TRUE(source->isPlaying());
    // The clip lasts 0.3 s: after two frames the object is still there, and the third ends the
    // clip and removes the object.
    Steps(2);
    EXPECT_TRUE(object);
    Steps(1);
    EXPECT_FALSE(object);
    EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}), nullptr);
}

TEST_F(AudioSourceTest, CopiesKeepTheSettingsButNotThePlaying) {
    GameObject* object = GameObject::Create("Music");
    auto* source = object->AddComponent<AudioSource>();
    // With play on awake left on, the copy would start by itself, and the last check could not
    // tell that from a copied playing state.
    source->SetPlayOnAwake(false);
    source->SetClip(Clip(10));
    source->SetLoop(true);
    source->SetVolume(0.25f);
    source->Play();
    auto* copy = GameObject::Instantiate(object)->GetComponent<AudioSource>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->clip(), source->clip());
    EXPECT_TRUE(copy->loop());
    EXPECT_EQ(copy->volume(), 0.25f);
    EXPECT_FALSE(copy->isPlaying());
}

// Scene files hold sources with their fields; a clip is a built-in resource by key.
TEST_F(AudioSourceTest, ScenesHoldSourcesAndBuiltInClips) {
    rf::test::TempFolder app("rf_audio_app");
    // 16 frames at 8 a second give the length of 2 s checked below.
    app.Write("Resources/Sound/bell.wav", Wav(8, 16));
    Settings settings = FixedSettings(10);
    settings.appPath = app.Path();
    // Makes a new engine whose application folder is the temporary one, so that resource keys are
    // looked up there.
    MakeEngine(settings);

    SceneLoader loader(engine->Kinds());
    auto roots = loader.InstantiateText(R"({"objects": [{"name": "Bell", "components": [
        {"kind": "AudioSource", "clip": {"asset": "Sound/bell"}, "volume": 0.5, "loop": true,
         "playOnAwake": true}]}]})",
                                        "bell.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* source = roots[0]->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_FLOAT_EQ(source->clip()->length(), 2.f);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop());

    nlohmann::json dump;
    roots[0]->Dump(dump);
    // The scene lists one component, but the object also has one of its own that comes first in
    // the dump, so the source is at index 1. The clip is written back with its extension, though
    // the scene named it without.
    const auto& entry = dump["components"][1];
    EXPECT_EQ(entry["kind"], "AudioSource");
    EXPECT_EQ(entry["clip"]["asset"], "Sound/bell.wav");
    EXPECT_EQ(entry["isPlaying"], true);

    // A clip that cannot be found fails the whole scene load, whereas asking BuiltinAudio
    // directly, as below, returns null.
    EXPECT_THROW(loader.InstantiateText(R"({"objects": [{"name": "X", "components": [
        {"kind": "AudioSource", "clip": {"asset": "Sound/none"}}]}]})",
                                        "missing.json"),
                 SceneFileError);
    app.Write("Resources/Sound/noise.wav", "not a wav file");
    EXPECT_EQ(BuiltinAudio::Get().Load("Sound/noise"), nullptr);
    EXPECT_EQ(BuiltinAudio::Get().Load("../outside"), nullptr);
}

// Adds nothing to the engine fixture; it gives the prefab tests a suite name of their own.
class PrefabInstantiateTest : public EngineTest {};

TEST_F(PrefabInstantiateTest, ATemplateBuildsAFreshTreeEachTime) {
    PrefabAsset prefab("UI/Panels/Panel_Bag.prefab", core::EAssetType::Prefab, nlohmann::json::parse(R"({
        "objects": [{"name": "Panel_Bag", "layer": 5, "components": [
                        {"kind": "AudioSource", "volume": 0.75, "playOnAwake": false}],
                     "children": [{"name": "Title"}, {"name": "Close", "activeSelf": false}]}]})"));
    GameObject* parent = GameObject::Create("GuiCamera");
    GameObject* first = prefab.Instantiate(parent->transform());
    GameObject* second = prefab.Instantiate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->transform()->parent(), parent->transform());
    EXPECT_EQ(second->transform()->parent(), nullptr);
    EXPECT_EQ(first->layer(), 5);
    EXPECT_EQ(first->transform()->childCount(), 2);
    // Find also reaches children that are switched off.
    EXPECT_FALSE(first->transform()->Find("Close")->gameObject()->activeSelf());
    EXPECT_EQ(first->GetComponent<AudioSource>()->volume(), 0.75f);
}

TEST_F(PrefabInstantiateTest, ABadTemplateBuildsNothing) {
    struct Case {
        const char* what;
        const char* scene;
    };
    const Case cases[] = {
        {"no root", R"({"objects": []})"},
        {"two roots", R"({"objects": [{"name": "A"}, {"name": "B"}]})"},
        {"unknown kind", R"({"objects": [{"name": "A", "children": [{"name": "B",
             "components": [{"kind": "NoSuchKind"}]}]}]})"},
        {"wrong field type", R"({"objects": [{"name": "A", "components": [
             {"kind": "AudioSource", "volume": "loud"}]}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefabAsset prefab("Bad.prefab", core::EAssetType::Prefab, nlohmann::json::parse(c.scene));
        // The bad component of "unknown kind" sits on a child, below a root that is itself valid.
        // Looking for "A" afterwards shows that no half-built tree stays behind.
        EXPECT_THROW(prefab.Instantiate(), SceneFileError);
        EXPECT_EQ(GameObject::Find("A"), nullptr);
    }
    PrefabAsset gone("Gone.prefab", core::EAssetType::Prefab,
                     nlohmann::json::parse(R"({"objects": [{"name": "A"}]})"));
    // Using a destroyed template is a different error from bad scene data: the scene here is
    // valid, and the exception is a logic_error.
    gone.Destroy();
    EXPECT_THROW(gone.Instantiate(), std::logic_error);
}

}  // namespace
}  // namespace rf::engine::testing
