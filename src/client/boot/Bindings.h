#pragma once
// Binds every host class the scripts reach into a fresh state. Each subsystem folder registers its
// own classes in its bind.cpp; this is the one list of them.
namespace rf::script {
class State;
}
namespace rf::engine {
class ComponentRegistry;
}

namespace rf {

struct Bindings {
    static void RegisterAll(script::State& state);
    // The client's component kinds, with their scene-file fields, on top of the engine's.
    static void RegisterKinds(engine::ComponentRegistry& kinds);
};

void RegisterBridgeBindings(script::State& state);   // bridge/bind.cpp
void RegisterBootBindings(script::State& state);     // boot/bind.cpp
void RegisterUpdateBindings(script::State& state);   // update/bind.cpp
void RegisterFormatsBindings(script::State& state);  // formats/bind.cpp
void RegisterUIBindings(script::State& state);       // ui/bind.cpp

void RegisterBridgeKinds(engine::ComponentRegistry& kinds);  // bridge/bind.cpp
void RegisterBootKinds(engine::ComponentRegistry& kinds);    // boot/bind.cpp
void RegisterUpdateKinds(engine::ComponentRegistry& kinds);  // update/bind.cpp
void RegisterUIKinds(engine::ComponentRegistry& kinds);      // ui/bind.cpp

}  // namespace rf
