// libFuzzer target: the scene loader's parse and check on arbitrary text, with the engine's kinds (the
// UI toolkit's among them) and stand-ins for the client's kinds the start scene names, so the seeds
// (the start scene and prefabs) get past the kind lookup into field values, references and assets.
// Asset keys resolve against the application's built-in resources. Only SceneFileError may end a bad
// file; a file that checks must also load whole into a scene and leave nothing behind when dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Behaviour.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneFileError.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/ui/Slider.h"

namespace {

using namespace rf::engine;

// Client kinds stand in as behaviours with the same bases and the same writable fields.
template <int N>
class StandIn final : public Behaviour {};
class StandInLuaEvent : public Behaviour {
  public:
    std::string clickAudioPath;
    bool clickScale = false;
};
class StandInEvent final : public StandInLuaEvent {};
class StandInSlider final : public Slider {};

struct Harness {
    Harness() : engine(MakeSettings()), loader(kinds) {
        kinds.Register<StandIn<0>>("Main").Base<Behaviour>();
        kinds.Register<StandIn<1>>("MvResourceManager").Base<Behaviour>();
        kinds.Register<StandIn<2>>("GameManager").Base<Behaviour>();
        kinds.Register<StandInLuaEvent>("UILuaEvent")
            .Base<Behaviour>()
            .Field("clickAudioPath", &StandInLuaEvent::clickAudioPath)
            .Field("clickScale", &StandInLuaEvent::clickScale);
        kinds.Register<StandInEvent>("UIEvent").Base<StandInLuaEvent>();
        kinds.Register<StandInSlider>("UISlider").Base<Slider>();
    }
    static Settings MakeSettings() {
        Settings s;
        s.appPath = RF_SOURCE_DIR "/app";
        s.clock = EClockMode::Fixed;
        s.fps = 10;
        s.logLevel = ELogLevel::Error;
        return s;
    }

    Engine engine;
    ComponentRegistry kinds;
    SceneLoader loader;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        harness.loader.CheckText(text, "fuzz.json");
    } catch (const SceneFileError&) {
        return 0;
    }
    // What checks must build: a prefab's roots land in the active scene and go again.
    std::size_t before = harness.engine.ActiveScene().GetRootGameObjects().size();
    try {
        auto roots = harness.loader.InstantiateText(text, "fuzz.json");
        for (GameObject* root : roots) GameObject::DestroyImmediate(root);
    } catch (const SceneFileError&) {
        __builtin_trap();  // checked, then refused
    }
    if (harness.engine.ActiveScene().GetRootGameObjects().size() != before) __builtin_trap();
    return 0;
}
