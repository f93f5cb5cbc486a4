/*
 * Tells the component registry which fields of the two particle components a scene file may hold,
 * pairing each writable one with its getter and setter. The setters carry the range rules, such as
 * the shortest duration. Playback state is registered read-only.
 */
#include "engine/particles/ParticleKinds.h"

#include "engine/particles/MaterialFields.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/scenes/ComponentRegistry.h"

namespace rf::engine {

void RegisterParticleKinds(ComponentRegistry& kinds) {
    kinds.Register<ParticleSystem>("ParticleSystem")
        .Base<Component>()
        .Field("duration", &ParticleSystem::duration, &ParticleSystem::SetDuration)
        .Field("loop", &ParticleSystem::loop, &ParticleSystem::SetLoop)
        .Field("startDelay", &ParticleSystem::startDelay, &ParticleSystem::SetStartDelay)
        .Field("startLifetime", &ParticleSystem::startLifetime, &ParticleSystem::SetStartLifetime)
        .Field("playOnAwake", &ParticleSystem::playOnAwake, &ParticleSystem::SetPlayOnAwake)
        .ReadOnly("isPlaying", &ParticleSystem::isPlaying)
        .ReadOnly("time", &ParticleSystem::time);
    kinds.Register<ParticleSystemRenderer>("ParticleSystemRenderer")
        .Base<Behaviour>()
        .Field("materials", &ParticleSystemRenderer::sharedMaterials,
               &ParticleSystemRenderer::SetSharedMaterials);
}

}  // namespace rf::engine
