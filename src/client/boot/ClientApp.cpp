#include "client/boot/ClientApp.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "client/boot/InputScript.h"
#include "client/boot/Main.h"
#include "client/boot/SignalWatch.h"
#include "client/boot/Subsystems.h"
#include "client/context/ClientContext.h"
#include "client/context/Facade.h"
#include "client/context/Subsystem.h"
#include "client/update/MvResourceManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Screen.h"
#include "engine/scenes/SceneLoader.h"

#include <filesystem>
#include <optional>

namespace rf {

void ClientApp::BuildStartScene() {
    engine::Engine* engine = engine::Engine::Current();
    for (const Subsystem& subsystem : Subsystems::All())
        if (subsystem.registerKinds) subsystem.registerKinds(engine->Kinds());
    // The start scene is data: the boot object, the resource manager with its loading screen and
    // message dialog, the manager object, the event system and the UI canvas.
    engine::SceneLoader(engine->Kinds())
        .LoadScene(std::filesystem::path(engine::Paths::dataPath()) / START_SCENE_FILE);
}

void ClientApp::Start(engine::Engine& engine, const ClientSettings& settings) {
    engine.GetServices().GetOrAdd<ClientContext>().Get<SubsystemList>().all = Subsystems::All();
    for (const Subsystem& subsystem : Subsystems::All())
        if (subsystem.start) subsystem.start(engine, settings);
    BuildStartScene();
}

int ClientApp::Run(const ClientSettings& settings) {
    engine::Engine::Options options;
    options.logSinks.push_back(std::make_shared<engine::TerminalLogSink>());
    if (!settings.logFile.empty()) {
        try {
            options.logSinks.push_back(std::make_shared<engine::FileLogSink>(settings.logFile));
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
            return 2;
        }
    }
    int status = 0;
    SignalWatch signals;
    try {
        // Everything of this run lives in its engine: the engine's services, then the client's
        // context among them. Both go when the engine does, so the next run starts from nothing.
        engine::Engine engine(settings, std::move(options));
        try {
            engine::Screen::SetResolution(settings.screenWidth, settings.screenHeight);
            if (input) input->Attach(engine);
            Start(engine, settings);
            // A signal ends the run after the frame it arrived in, as a quit does.
            bool quitting = false;
            engine.AddHook(engine::EFramePhase::EndOfFrame, [&signals, &quitting] {
                if (quitting || !signals.Pending()) return;
                quitting = true;
                engine::Log::Warning(std::string("runeframe: ") + SignalWatch::Name(signals.Pending()) +
                                     " received, quitting");
                engine::Application::Quit();
            });
            engine.Run();
            status = engine::Application::exitCode();
            if (!settings.dumpScene.empty()) engine.DumpScenes(settings.dumpScene);
            if (signals.Pending()) status = 128 + signals.Pending();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("runeframe: ") + e.what());
            status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "runeframe: %s\n", e.what());
        status = 1;
    }
    return status;
}

}  // namespace rf
