#pragma once
// Writes scene objects in the scene-file schema from the registered fields of their components, so
// what it writes loads back into the same tree. Components of unregistered classes write their own
// state (Component::DumpState) for reading only.
#include <nlohmann/json_fwd.hpp>

#include "engine/scenes/FieldContext.h"

namespace rf::engine {

class ComponentRegistry;
class GameObject;
class Scene;

class SceneWriter final : public FieldWriteContext {
  public:
    explicit SceneWriter(const ComponentRegistry& kinds) : kinds_(kinds) {}

    void WriteObject(const GameObject& object, nlohmann::json& out) const;
    // A reference to an object of the same scene as the one being written; null for anything else.
    nlohmann::json RefTo(const GameObject* object) const override;

  private:
    void Write(const GameObject& object, nlohmann::json& out) const;

    const ComponentRegistry& kinds_;
    mutable const Scene* scene_ = nullptr;
};

}  // namespace rf::engine
