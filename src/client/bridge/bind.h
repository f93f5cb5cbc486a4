#pragma once
// The script bridge's registration: the helper services, the task scheduler, tweens from scripts and
// the script engine manager.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterBridgeBindings(script::State& state);           // bridge/bind.cpp
void RegisterBridgeKinds(engine::ComponentRegistry& kinds);  // bridge/bind.cpp

inline constexpr Subsystem BRIDGE_SUBSYSTEM{"bridge", &RegisterBridgeBindings, nullptr, &RegisterBridgeKinds};

}  // namespace rf
