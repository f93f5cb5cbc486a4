#pragma once
// The boot's own registration: Main, the game manager, the framework settings and managers, and the
// facade commands the boot answers ("StartUp", "Restart").
#include "client/context/Subsystem.h"

namespace rf {

void RegisterBootBindings(script::State& state);                         // boot/bind.cpp
void StartBoot(engine::Engine& engine, const ClientSettings& settings);  // boot/bind.cpp

void RegisterBootKinds(engine::ComponentRegistry& kinds);  // boot/bind.cpp

inline constexpr Subsystem BOOT_SUBSYSTEM{"boot", &RegisterBootBindings, &StartBoot, &RegisterBootKinds};

}  // namespace rf
