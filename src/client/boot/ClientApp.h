#pragma once
// The whole client run: log sinks, the engine with the start scene (boot component, resource manager,
// manager object), the frame loop, and the scene dump when the run ends.
#include "engine/Settings.h"

namespace rf {

class ClientApp {
  public:
    // Returns the process exit status.
    static int Run(const engine::Settings& settings);
    // Builds the start scene in the current engine: "MvResourceManager", "Main" and "GameManager".
    static void BuildStartScene();
};

}  // namespace rf
