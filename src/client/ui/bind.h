#pragma once
// The UI event forwarders' registration: their script face and their component kinds.
#include "client/context/Subsystem.h"

namespace rf {

void RegisterUIBindings(script::State& state);           // ui/bind.cpp
void RegisterUIKinds(engine::ComponentRegistry& kinds);  // ui/bind.cpp

inline constexpr Subsystem UI_SUBSYSTEM{"ui", &RegisterUIBindings, nullptr, &RegisterUIKinds};

}  // namespace rf
