#pragma once
// The whole client run: log sinks, the engine with the start scene (boot component, resource manager,
// manager object), the frame loop, and the scene dump when the run ends.
#include "client/context/ClientSettings.h"

namespace rf::engine {
class Engine;
}

namespace rf {

class ClientApp {
  public:
    // Returns the process exit status.
    static int Run(const ClientSettings& settings);
    // The start scene's file in the application package folder.
    static constexpr const char* START_SCENE_FILE = "StartScene.json";
    // Starts the client in a fresh engine: its context with the subsystem list, each subsystem's
    // start (settings, services, frame hooks) in list order, then the start scene.
    static void Start(engine::Engine& engine, const ClientSettings& settings);
    // Loads the start scene into the current engine (after the subsystems' kinds): "MvResourceManager",
    // "Main", "GameManager", the event system and the "UI" canvas with the loading screen and dialog.
    static void BuildStartScene();
};

}  // namespace rf
