/*
 * Finds the run's context among the engine's services, creating it once.
 */
#include "client/context/ClientContext.h"

#include "engine/Engine.h"

namespace rf {

ClientContext& ClientContext::Current() {
    return engine::Engine::RunServices().GetOrAdd<ClientContext>();
}

}  // namespace rf
