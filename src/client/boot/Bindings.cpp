#include "client/boot/Bindings.h"

#include <stdexcept>
#include <string>

#include "client/faces/bind.h"
#include "script/State.h"

namespace rf {

void Bindings::RegisterAll(script::State& state) {
    faces::RegisterAll(state);
    RegisterBridgeBindings(state);
    RegisterBootBindings(state);
    RegisterUIBindings(state);
    RegisterUpdateBindings(state);
    RegisterFormatsBindings(state);
    // A face naming a base nobody binds would quietly lose the base's members.
    auto unbound = state.Core()->UnboundBases();
    if (!unbound.empty()) throw std::logic_error("the base class of " + unbound.front() + " is not bound");
}

void Bindings::RegisterKinds(engine::ComponentRegistry& kinds) {
    RegisterBridgeKinds(kinds);
    RegisterBootKinds(kinds);
    RegisterUIKinds(kinds);
    RegisterUpdateKinds(kinds);
}

}  // namespace rf
