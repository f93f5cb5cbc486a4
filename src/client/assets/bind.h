#pragma once
// The asset service's registration: MvResourceManager's asset requests, synchronous loads, data
// readers and local files; the atlas and particle managers; the installed bundles as the scene files'
// second source of assets.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterAssetsBindings(script::State& state);                         // assets/bind.cpp
void RegisterAssetsKinds(engine::ComponentRegistry& kinds);                // assets/bind.cpp
void StartAssets(engine::Engine& engine, const ClientSettings& settings);  // assets/bind.cpp

inline constexpr Subsystem ASSETS_SUBSYSTEM{"assets", &RegisterAssetsBindings, &StartAssets,
                                            &RegisterAssetsKinds};

}  // namespace rf
