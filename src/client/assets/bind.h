#pragma once
// The asset service's registration: MvResourceManager's asset requests, synchronous loads, data
// readers and local files; the atlas and particle managers.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterAssetsBindings(script::State& state);           // assets/bind.cpp
void RegisterAssetsKinds(engine::ComponentRegistry& kinds);  // assets/bind.cpp

inline constexpr Subsystem ASSETS_SUBSYSTEM{"assets", &RegisterAssetsBindings, nullptr, &RegisterAssetsKinds};

}  // namespace rf
