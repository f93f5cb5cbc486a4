#include "client/boot/Bindings.h"
#include "script/State.h"

namespace rf {

void RegisterUpdateBindings(script::State& state) { (void)state; }

}  // namespace rf
