#pragma once
// Binds every host class the scripts reach into a fresh state. Each subsystem folder registers its
// own classes in its bind.cpp; this is the one list of them.
namespace rf::script {
class State;
}

namespace rf {

struct Bindings {
    static void RegisterAll(script::State& state);
};

void RegisterBridgeBindings(script::State& state);   // bridge/bind.cpp
void RegisterBootBindings(script::State& state);     // boot/bind.cpp
void RegisterUpdateBindings(script::State& state);   // update/bind.cpp
void RegisterFormatsBindings(script::State& state);  // formats/bind.cpp

}  // namespace rf
