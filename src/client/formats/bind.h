#pragma once
// The codec facade's registration: its script face (ExtensionUtil).
#include "client/context/Subsystem.h"

namespace rf {

void RegisterFormatsBindings(script::State& state);  // formats/bind.cpp

inline constexpr Subsystem FORMATS_SUBSYSTEM{"formats", &RegisterFormatsBindings};

}  // namespace rf
