#pragma once
// The resource update's registration: MvResourceManager's face, and the run's download host and
// update switch from the settings.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterUpdateBindings(script::State& state);                         // update/bind.cpp
void StartUpdate(engine::Engine& engine, const ClientSettings& settings);  // update/bind.cpp

void RegisterUpdateKinds(engine::ComponentRegistry& kinds);  // update/bind.cpp

inline constexpr Subsystem UPDATE_SUBSYSTEM{"update", &RegisterUpdateBindings, &StartUpdate,
                                            &RegisterUpdateKinds};

}  // namespace rf
