/*
 * Fills and searches the table of component kinds. kinds_ owns the records, while byName_ and
 * byType_ point into them for lookup by class name and by C++ type. The constructor registers the
 * core kinds, then passes the registry itself on for the UI, audio and particle kinds.
 */
#include "engine/scenes/ComponentRegistry.h"

#include "engine/Behaviour.h"
#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/audio/AudioKinds.h"
#include "engine/particles/ParticleKinds.h"
#include "engine/ui/UIKinds.h"

namespace rf::engine {

const ComponentKind* FindRegisteredKind(const ComponentRegistry& registry, const std::type_info& type) {
    return registry.Find(type);
}

ComponentRegistry::ComponentRegistry() {
    // Component comes first because Base<Component>() throws when its kind is not registered yet.
    Register<Component>("Component").NotAddable();
    Register<Behaviour>("Behaviour").Base<Component>().NotAddable();
    Register<Transform>("Transform")
        .Base<Component>()
        .NotAddable()
        .Field("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Field("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Field("localScale", &Transform::localScale, &Transform::SetLocalScale);
    RegisterUIKinds(*this);
    RegisterAudioKinds(*this);
    RegisterParticleKinds(*this);
}

ComponentKind& ComponentRegistry::Emplace(std::string name, const std::type_info& type,
                                          ComponentKind::Test test, ComponentKind::Factory factory) {
    // The type is tried before the name, so a type registered again under another name gets its
    // first record back, still with the old name.
    if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
    if (auto it = byName_.find(name); it != byName_.end()) return *it->second;
    kinds_.push_back(std::make_unique<ComponentKind>(std::move(name), std::type_index(type), test, factory));
    ComponentKind* kind = kinds_.back().get();
    // The key is a view into the record's own name. The record sits on the heap behind a
    // unique_ptr, so growth of kinds_ does not move it.
    byName_.emplace(kind->Name(), kind);
    byType_.emplace(kind->Type(), kind);
    return *kind;
}

const ComponentKind* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentKind* ComponentRegistry::Find(const std::type_info& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentKind* ComponentRegistry::KindOf(const Component& component) const {
    const ComponentKind* kind = Find(typeid(component));
    return kind ? kind : Find(std::string_view(component.KindName()));
}

}  // namespace rf::engine
