#include "client/boot/ClientApp.h"

#include <cstdio>
#include <exception>

#include "client/boot/Bindings.h"
#include "client/boot/Facade.h"
#include "client/boot/InputScript.h"
#include "engine/Application.h"
#include "engine/Screen.h"

#include <optional>
#include "client/boot/GameManager.h"
#include "client/boot/Main.h"
#include "client/bridge/Routines.h"
#include "client/formats/CompressBase.h"
#include "client/update/MvResourceManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/tween/TweenManager.h"

#include <filesystem>

namespace rf {

void ClientApp::BuildStartScene() {
    engine::Engine* engine = engine::Engine::Current();
    Bindings::RegisterKinds(engine->Kinds());
    // The start scene is data: the boot object, the resource manager with its loading screen and
    // message dialog, the manager object and the UI canvas.
    engine::SceneLoader(engine->Kinds())
        .LoadScene(std::filesystem::path(engine::Paths::dataPath()) / START_SCENE_FILE);
}

void ClientApp::ResetStatics() {
    Facade::Reset();
    Main::state = Main::EState::None;
    MvResourceManager::ResetState();
    GameManager::initialize = false;
    Routines::instance = nullptr;
    engine::TweenManager::Instance().Reset();
}

int ClientApp::Run(const engine::Settings& settings) {
    engine::Log::SetLevel(settings.logLevel);
    engine::Log::AddSink(std::make_shared<engine::TerminalLogSink>());
    if (!settings.logFile.empty()) {
        try {
            engine::Log::AddSink(std::make_shared<engine::FileLogSink>(settings.logFile));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "runeframe: %s\n", e.what());
            return 2;
        }
    }
    // A bad input script is a usage error before the first frame.
    std::optional<InputScript> input;
    if (!settings.inputFile.empty()) {
        try {
            input = InputScript::Load(settings.inputFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "runeframe: %s\n", e.what());
            engine::Log::ClearSinks();
            return 2;
        }
    }
    int status = 0;
    try {
        MvResourceManager::downloadHost = settings.downloadHost;
        MvResourceManager::skipUpdate = settings.skipUpdate;
        engine::Engine engine(settings);
        CompressBase::SetDefaultSavePath(engine::Paths::persistentDataPath());
        engine.AddSystem(
            [](float dt, float unscaledDt) { engine::TweenManager::Instance().Update(dt, unscaledDt); });
        engine::Screen::SetResolution(settings.screenWidth, settings.screenHeight);
        if (input) input->Attach(engine);
        BuildStartScene();
        engine.Run();
        status = engine::Application::exitStatus();
        if (!settings.dumpScene.empty()) engine.DumpScenes(settings.dumpScene);
        engine::TweenManager::Instance().Reset();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("runeframe: ") + e.what());
        status = 1;
    }
    ResetStatics();
    engine::Log::Flush();
    engine::Log::ClearSinks();
    return status;
}

}  // namespace rf
