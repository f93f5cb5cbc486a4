#pragma once
// The particle component kinds with their scene-file fields.
namespace rf::engine {

class ComponentRegistry;

void RegisterParticleKinds(ComponentRegistry& kinds);

}  // namespace rf::engine
