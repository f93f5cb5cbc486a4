#pragma once
// The engine's classes as the scripts see them. The engine knows no Lua, so its faces live here, one
// file per engine area.
namespace rf::script {
class State;
}

namespace rf::faces {

void RegisterScene(script::State& state);  // faces/Scene.cpp: objects, components, transforms
void RegisterTime(script::State& state);   // faces/Time.cpp: the frame clock
void RegisterTween(script::State& state);  // faces/Tween.cpp: tweens and sequences
void RegisterUI(script::State& state);     // faces/UI.cpp: rectangles, graphics, widgets

inline void RegisterAll(script::State& state) {
    RegisterScene(state);
    RegisterTime(state);
    RegisterTween(state);
    RegisterUI(state);
}

}  // namespace rf::faces
