#pragma once
// A node of the scene tree as the scripts hand it over: a scene object or its transform. Host code
// passes either as well.
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "script/Stack.h"

namespace rf {

class SceneNode {
  public:
    SceneNode(engine::GameObject* object) : object_(object) {}
    SceneNode(engine::Transform* transform) : object_(transform ? transform->gameObject() : nullptr) {}
    SceneNode(std::nullptr_t) {}

    // Null for nil and for a destroyed node.
    engine::GameObject* Object() const { return object_; }
    engine::GameObject* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    engine::GameObject* object_ = nullptr;
};

}  // namespace rf

namespace rf::script {

template <>
struct Stack<SceneNode> {
    static constexpr bool NILABLE = true;
    static constexpr const char* NAME = "GameObject or Transform";
    static int Score(lua_State* L, int idx) {
        int s = ObjectScore<engine::GameObject>::Score(L, idx);
        return s >= 0 ? s : ObjectScore<engine::Transform>::Score(L, idx);
    }
    static SceneNode Get(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return nullptr;
        ObjectBox* box = ObjectBox::Test(L, idx);
        if (!box) throw ArgError(idx, NAME);
        if (!box->IsAlive()) return nullptr;
        if (auto* object = CastBox<engine::GameObject>(box)) return object;
        if (auto* transform = CastBox<engine::Transform>(box)) return transform;
        throw ArgError(idx, NAME);
    }
};

}  // namespace rf::script
