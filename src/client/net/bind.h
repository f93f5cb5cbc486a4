#pragma once
// The server connection's registration: NetworkManager (reached through LuaHelper.GetNetManager()),
// DataBuffer, the Protocal event codes and DisType.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterNetBindings(script::State& state);                         // net/bind.cpp
void StartNet(engine::Engine& engine, const ClientSettings& settings);  // net/bind.cpp

inline constexpr Subsystem NET_SUBSYSTEM{"net", &RegisterNetBindings, &StartNet};

}  // namespace rf
