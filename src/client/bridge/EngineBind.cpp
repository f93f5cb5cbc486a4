#include "client/boot/Bindings.h"
#include "script/State.h"

namespace rf {

void RegisterEngineBindings(script::State& state) { (void)state; }

}  // namespace rf
