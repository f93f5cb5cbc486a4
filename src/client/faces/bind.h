#pragma once
// The engine's classes as the scripts see them. The engine knows no Lua, so its faces live here, one
// file per engine area.
#include "client/context/Subsystem.h"

namespace rf::faces {

void RegisterScene(script::State& state);      // faces/Scene.cpp: objects, components, transforms
void RegisterTime(script::State& state);       // faces/Time.cpp: the frame clock
void RegisterTween(script::State& state);      // faces/Tween.cpp: tweens and sequences
void RegisterAssets(script::State& state);     // faces/Assets.cpp: loaded textures, sprites, texts, clips
void RegisterWeb(script::State& state);        // faces/Web.cpp: web requests
void RegisterUI(script::State& state);         // faces/UI.cpp: rectangles, graphics, widgets
void RegisterAudio(script::State& state);      // faces/Audio.cpp: audio sources
void RegisterParticles(script::State& state);  // faces/Particles.cpp: particle systems, materials

inline void RegisterAll(script::State& state) {
    RegisterScene(state);
    RegisterTime(state);
    RegisterTween(state);
    RegisterAssets(state);
    RegisterWeb(state);
    RegisterUI(state);
    RegisterAudio(state);
    RegisterParticles(state);
}

}  // namespace rf::faces

namespace rf {
inline constexpr Subsystem FACES_SUBSYSTEM{"faces", &faces::RegisterAll};
}  // namespace rf
