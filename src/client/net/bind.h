#pragma once
// The server connection's registration: the network manager's face.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterNetBindings(script::State& state);  // net/bind.cpp

inline constexpr Subsystem NET_SUBSYSTEM{"net", &RegisterNetBindings};

}  // namespace rf
