#include "client/boot/Bindings.h"

namespace rf {

void Bindings::RegisterAll(script::State& state) {
    RegisterEngineBindings(state);
    RegisterWebBindings(state);
    RegisterBridgeBindings(state);
    RegisterBootBindings(state);
    RegisterUpdateBindings(state);
    RegisterFormatsBindings(state);
}

}  // namespace rf
