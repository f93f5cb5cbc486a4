#include "client/boot/ClientApp.h"

#include <cstdio>
#include <exception>

#include "client/boot/Bindings.h"
#include "client/boot/Facade.h"
#include "client/boot/GameManager.h"
#include "client/boot/Main.h"
#include "client/bridge/Routines.h"
#include "client/formats/CompressBase.h"
#include "client/update/MvResourceManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/tween/TweenManager.h"

namespace rf {

void ClientApp::BuildStartScene() {
    auto* resources = engine::GameObject::Create("MvResourceManager");
    resources->AddComponent<MvResourceManager>();
    auto* boot = engine::GameObject::Create("Main");
    boot->AddComponent<Main>();
    engine::GameObject::Create(Facade::MANAGER_OBJECT_NAME);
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
    int status = 0;
    try {
        MvResourceManager::downloadHost = settings.downloadHost;
        MvResourceManager::skipUpdate = settings.skipUpdate;
        engine::Engine engine(settings);
        Bindings::RegisterKinds(engine.Kinds());
        CompressBase::SetDefaultSavePath(engine::Paths::persistentDataPath());
        engine.AddSystem(
            [](float dt, float unscaledDt) { engine::TweenManager::Instance().Update(dt, unscaledDt); });
        BuildStartScene();
        engine.Run();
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
