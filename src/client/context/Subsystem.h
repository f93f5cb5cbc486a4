#pragma once
// What a client subsystem brings to a run, declared once in its own bind.h:
//   - its script face, bound into every fresh script state;
//   - its start: the settings it takes, the services and context slots it sets up and the frame
//     hooks it adds, run once when the client starts (in list order, after the engine is built).
// Boot's one list (boot/Subsystems.cpp) names them in the declared order.
#include <span>

namespace rf::engine {
class Engine;
}
namespace rf::script {
class State;
}
namespace rf::engine {
class ComponentRegistry;
}

namespace rf {

struct ClientSettings;

struct Subsystem {
    const char* name;
    void (*bindFace)(script::State& state) = nullptr;
    void (*start)(engine::Engine& engine, const ClientSettings& settings) = nullptr;
    // Its component kinds with their scene-file fields, on top of the engine's.
    void (*registerKinds)(engine::ComponentRegistry& kinds) = nullptr;
};

// The run's subsystems, kept in the client's context by whoever starts the client.
struct SubsystemList {
    std::span<const Subsystem> all;
};

}  // namespace rf
