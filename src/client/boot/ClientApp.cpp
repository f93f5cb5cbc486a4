/*
 * Runs one client from log set-up to exit status. Run builds the engine, Start fills its context
 * and starts the subsystems, and BuildStartScene creates the first objects; then the frame loop
 * works until the application quits. The scene comes last, so its components find the subsystems
 * started.
 */
#include "client/boot/ClientApp.h"

#include <cstdio>
#include <exception>
#include <memory>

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

namespace rf {

void ClientApp::BuildStartScene() {
    auto* resources = engine::GameObject::Create("MvResourceManager");
    resources->AddComponent<MvResourceManager>();
    auto* boot = engine::GameObject::Create("Main");
    boot->AddComponent<Main>();
    engine::GameObject::Create(Facade::MANAGER_OBJECT_NAME);
}

void ClientApp::Start(engine::Engine& engine, const engine::Settings& settings) {
    // Stored before the loop, so a subsystem's start can already read the list from the context.
    engine.GetServices().GetOrAdd<ClientContext>().Get<SubsystemList>().all = Subsystems::All();
    for (const Subsystem& subsystem : Subsystems::All())
        if (subsystem.start) subsystem.start(engine, settings);
    BuildStartScene();
}

int ClientApp::Run(const engine::Settings& settings) {
    engine::Engine::Options options;
    options.logSinks.push_back(std::make_shared<engine::TerminalLogSink>());
    if (!settings.logFile.empty()) {
        try {
            options.logSinks.push_back(std::make_shared<engine::FileLogSink>(settings.logFile));
        } catch (const std::exception& e) {
            // No engine exists yet to log through, so the reason goes to stderr; status 2 sets
            // this case apart from the 1 of a run that threw.
            std::fprintf(stderr, "runeframe: %s\n", e.what());
            return 2;
        }
    }
    int status = 0;
    // Declared before the engine, so it outlives the engine and the hook that refers to it.
    SignalWatch signals;
    try {
        // Everything of this run lives in its engine: the engine's services, then the client's
        // context among them. Both go when the engine does, so the next run starts from nothing.
        engine::Engine engine(settings, std::move(options));
        // The inner try reports through the log while the engine still lives; the outer one
        // catches a failed construction, when stderr is what is left.
        try {
            Start(engine, settings);
            // A signal ends the run after the frame it arrived in, as a quit does.
            bool quitting = false;
            engine.AddHook(engine::EFramePhase::EndOfFrame, [&signals, &quitting] {
                // The signal stays pending, so the flag keeps later frames from warning and
                // quitting again.
                if (quitting || !signals.Pending()) return;
                quitting = true;
                engine::Log::Warning(std::string("runeframe: ") + SignalWatch::Name(signals.Pending()) +
                                     " received, quitting");
                engine::Application::Quit();
            });
            engine.Run();
            status = engine::Application::exitCode();
            if (!settings.dumpScene.empty()) engine.DumpScenes(settings.dumpScene);
            // Follows the shell convention for signals: SIGINT, number 2, gives 130. It replaces
            // the application's own exit code.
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
