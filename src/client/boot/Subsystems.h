#pragma once
// Boot's one list of the client's subsystems, in the declared order (README, Layout). Adding a
// subsystem is its own folder with a bind.h and one line in Subsystems.cpp.
#include <span>

#include "client/context/Subsystem.h"

namespace rf {

struct Subsystems {
    static std::span<const Subsystem> All();
};

}  // namespace rf
