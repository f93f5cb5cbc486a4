#pragma once
// The whole client run: log sinks, the engine with the start scene (boot component, resource manager,
// manager object), the frame loop, and the scene dump when the run ends.
#include "engine/Settings.h"

namespace rf {

class ClientApp {
  public:
    // Returns the process exit status.
    static int Run(const engine::Settings& settings);
    // The start scene's file in the application package folder.
    static constexpr const char* START_SCENE_FILE = "StartScene.json";
    // Loads the start scene into the current engine: "MvResourceManager", "Main", "GameManager", the
    // event system and the "UI" canvas with the loading screen and the message dialog.
    static void BuildStartScene();
    // Forgets every static of the host between runs in one process (tests).
    static void ResetStatics();
};

}  // namespace rf
