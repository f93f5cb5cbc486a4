#pragma once
// A scene object: a name, a tag, a layer, an active flag, its transform and its components. Objects are
// owned by their scene (roots) or by their parent's transform; everyone else holds raw pointers for the
// moment or Ref<T> handles across frames.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace rf::engine {

class Scene;

class GameObject final : public Object {
  public:
    static constexpr const char* DEFAULT_TAG = "Untagged";

    // Creates an object at the root of the active scene, or under parent. Needs a current Engine.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    const char* KindName() const override { return "GameObject"; }

    const std::string& name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string value) { tag_ = std::move(value); }
    bool CompareTag(std::string_view value) const { return tag_ == value; }
    int layer() const { return layer_; }
    void SetLayer(int value) { layer_ = value; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Components follow: OnEnable (and Awake the first time) when the object becomes active in the
    // hierarchy, OnDisable when it stops; routines of its behaviours stop on deactivation.
    void SetActive(bool value);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool IsPendingDestroy() const { return pendingDestroy_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        // Null when the object refuses it (being destroyed, a second transform): the component is gone.
        return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Attaches a component made elsewhere (prefab instancing, by-kind factories). A Transform subclass
    // (a RectTransform) takes the place of a plain Transform, keeping its local values, parent and
    // children; any other second Transform is refused.
    Component* AttachComponent(std::unique_ptr<Component> component);

    // A copy of original with its children and every component that can be copied, placed under parent
    // (null: at the root of the active scene), active as the original is. References between objects of
    // the copied tree point into the copy. Components that cannot be copied are left out and logged.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    // Depth first from this object, children in sibling order; inactive objects are skipped unless asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : transform_->children_)
            if (auto* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g;
             g = g->transform_->parent_ ? g->transform_->parent_->gameObject() : nullptr)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Finds over the loaded scenes, active objects only, depth first in root and sibling order.
    // Find takes a name or a path of names ("Canvas/Panel"); a leading "/" anchors it at a root.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Moves a root object (or the root of the given object) into the survivor scene, which LoadScene
    // leaves alone.
    static void DontDestroyOnLoad(GameObject* object);

    // Deferred: the object (with its children) or component goes in the pending-destroys phase at the
    // end of the frame; outside a frame, at the end of the next one. Handles read as gone from then on.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // At once, for tools and tests. Never destroy the object whose callback is running this way.
    static void DestroyImmediate(GameObject* object);
    static void DestroyImmediate(Component* component);

    // The object as the scene dump writes it.
    void Dump(nlohmann::json& out) const;

  private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;

    explicit GameObject(std::string name);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
        for (auto& child : transform_->children_) child->CollectInChildren(out, includeInactive);
    }

    // Swaps the plain transform for a subclass; see AttachComponent.
    Transform* ReplaceTransform(std::unique_ptr<Transform> replacement);
    // Instantiate's two halves: build the tree inactive-free of callbacks, then attach it.
    static std::unique_ptr<GameObject> CopyTree(const GameObject* original, class CloneMap& map);
    static void RegisterTree(GameObject* object);

    // Recomputes activeInHierarchy for this subtree and runs the callbacks that follow from it.
    void RefreshActive(bool parentActive);
    void SetSceneRecursive(Scene* scene);
    // Runs OnDisable/OnDestroy through the subtree, detaches it and frees it.
    static void DestroyNow(GameObject* object);
    void NotifyDestroy();
    void MarkPendingRecursive();

    std::string name_;
    std::string tag_ = DEFAULT_TAG;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <typename T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

}  // namespace rf::engine
