// Particle systems, their renderers and materials as the scripts see them. A system's settings are
// also reachable through `main`, as newer scripts write them (`ps.main.duration`).
#include "client/faces/bind.h"
#include "engine/particles/Material.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;

// Binds particle systems, their materials and their renderers. Material stands between the two
// component classes and has Object as its base, so a script meets it as a value held by a renderer
// and not as a component.
void RegisterParticles(script::State& state) {
    using EStop = EParticleSystemStopBehavior;
    // The `main` property returns the system itself, so `ps.main.duration = 5` and `ps.duration =
    // 5` end in the same SetDuration call, and a kept `main` stays in step with the system. Play,
    // Stop, Pause, Clear and IsAlive are bound once per argument count; the shorter forms leave
    // the rest to the engine's own choice. The base is Component and not Behaviour, so `enabled`
    // does not come with it.
    script::Class<ParticleSystem>(state, "ParticleSystem")
        .Base<Component>()
        .Enum("EStopBehavior", {std::pair{"StopEmittingAndClear", EStop::StopEmittingAndClear},
                                std::pair{"StopEmitting", EStop::StopEmitting}})
        .Property("main", [](ParticleSystem& p) { return &p; })
        .Property<&ParticleSystem::duration, &ParticleSystem::SetDuration>("duration")
        .Property<&ParticleSystem::loop, &ParticleSystem::SetLoop>("loop")
        .Property<&ParticleSystem::startDelay, &ParticleSystem::SetStartDelay>("startDelay")
        .Property<&ParticleSystem::startDelayMultiplier, &ParticleSystem::SetStartDelayMultiplier>(
            "startDelayMultiplier")
        .Property<&ParticleSystem::startLifetime, &ParticleSystem::SetStartLifetime>("startLifetime")
        .Property<&ParticleSystem::playOnAwake, &ParticleSystem::SetPlayOnAwake>("playOnAwake")
        .Property<&ParticleSystem::time>("time")
        .Property<&ParticleSystem::isPlaying>("isPlaying")
        .Property<&ParticleSystem::isPaused>("isPaused")
        .Property<&ParticleSystem::isStopped>("isStopped")
        .Property<&ParticleSystem::isEmitting>("isEmitting")
        .Method("Play", [](ParticleSystem& p) { p.Play(); })
        .Method("Play", [](ParticleSystem& p, bool withChildren) { p.Play(withChildren); })
        .Method("Stop", [](ParticleSystem& p) { p.Stop(); })
        .Method("Stop", [](ParticleSystem& p, bool withChildren) { p.Stop(withChildren); })
        .Method("Stop", [](ParticleSystem& p, bool withChildren, EStop how) { p.Stop(withChildren, how); })
        .Method("Pause", [](ParticleSystem& p) { p.Pause(); })
        .Method("Pause", [](ParticleSystem& p, bool withChildren) { p.Pause(withChildren); })
        .Method("Clear", [](ParticleSystem& p) { p.Clear(); })
        .Method("Clear", [](ParticleSystem& p, bool withChildren) { p.Clear(withChildren); })
        .Method("IsAlive", [](ParticleSystem& p) { return p.IsAlive(); })
        .Method("IsAlive", [](ParticleSystem& p, bool withChildren) { return p.IsAlive(withChildren); });

    // The name is the one member bound here; it can be read and set.
    script::Class<Material>(state, "Material")
        .Base<Object>()
        .Property<&Material::name, &Material::SetName>("name");

    // The shared properties can be assigned, while material and materials have no setter: a script
    // swaps a material through sharedMaterial or sharedMaterials. With Behaviour as base, a
    // renderer also gets `enabled`, which the particle system itself does not get from its base.
    script::Class<ParticleSystemRenderer>(state, "ParticleSystemRenderer")
        .Base<Behaviour>()
        .Property<&ParticleSystemRenderer::sharedMaterial, &ParticleSystemRenderer::SetSharedMaterial>(
            "sharedMaterial")
        .Property<&ParticleSystemRenderer::sharedMaterials, &ParticleSystemRenderer::SetSharedMaterials>(
            "sharedMaterials")
        .Property("material", [](ParticleSystemRenderer& r) { return r.material(); })
        .Property("materials", [](ParticleSystemRenderer& r) { return r.materials(); });
}

}  // namespace rf::faces
