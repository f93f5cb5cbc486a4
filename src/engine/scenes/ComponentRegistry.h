#pragma once
// The component kinds of a run, by class name and by C++ type. Each kind registers its fields once:
//
//     registry.Register<Slider>("Slider")
//         .Base<Selectable>()
//         .Field("minValue", &Slider::minValue, &Slider::SetMinValue)
//         .Field("value", &Slider::value, &Slider::SetValue)
//         .ReadOnly("normalizedValue", &Slider::normalizedValue);
//
// The scene loader, the scene dump, prefab instancing and the scripts' GetComponent / AddComponent by
// kind all read that one registration. Registering a name again adds to its record.
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scenes/ComponentKind.h"
#include "engine/scenes/KindBuilder.h"

namespace rf::engine {

class Component;

class ComponentRegistry {
  public:
    // With the engine's own kinds (Transform, Behaviour, ...) already registered.
    ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    template <typename T>
    KindBuilder<T> Register(std::string name) {
        ComponentKind& kind =
            Emplace(std::move(name), typeid(T), &KindBuilder<T>::Test, KindBuilder<T>::Factory());
        return KindBuilder<T>(kind, *this);
    }

    const ComponentKind* Find(std::string_view name) const;
    const ComponentKind* Find(const std::type_info& type) const;
    template <typename T>
    const ComponentKind* Find() const {
        return Find(typeid(T));
    }
    // The kind a component is registered under (by its class name); null for unregistered classes.
    const ComponentKind* KindOf(const Component& component) const;
    // Every kind, in registration order.
    const std::vector<std::unique_ptr<ComponentKind>>& Kinds() const { return kinds_; }

  private:
    ComponentKind& Emplace(std::string name, const std::type_info& type, ComponentKind::Test test,
                           ComponentKind::Factory factory);

    std::vector<std::unique_ptr<ComponentKind>> kinds_;
    std::unordered_map<std::string_view, ComponentKind*> byName_;
    std::unordered_map<std::type_index, ComponentKind*> byType_;
};

}  // namespace rf::engine
