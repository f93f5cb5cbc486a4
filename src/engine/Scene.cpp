#include "engine/Scene.h"

#include <utility>

#include "engine/GameObject.h"

namespace rf::engine {

Scene::Scene(std::string name) : name_(std::move(name)) {}

// The engine destroys the objects (with their callbacks) before it lets a scene go; whatever is left
// here is freed silently.
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (auto& root : roots_)
        if (!root->destroying_) out.push_back(root.get());
    return out;
}

}  // namespace rf::engine
