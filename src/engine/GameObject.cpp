/*
 * Builds, copies, activates, finds and destroys trees of scene objects. An object is owned by
 * exactly one list, either its parent transform's children_ or its scene's roots_, and its
 * Transform sits in components_[0], mirrored by transform_. Components other than the Transform
 * are registered with the engine before SyncLive can start them. RefreshActive pushes activity
 * changes down the tree. Deferred destruction marks the subtree and queues its top object, while
 * immediate destruction notifies the subtree, detaches it from its owning list and then frees it.
 */
#include "engine/GameObject.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "engine/Behaviour.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace rf::engine {
namespace {

// For operations that create, register or queue something and so cannot go on without an engine.
// Lookups ask Engine::Current() themselves and find nothing instead of throwing.
Engine& RequireEngine() {
    Engine* engine = Engine::Current();
    if (!engine) throw std::logic_error("scene objects need a running Engine");
    return *engine;
}

// Empty parts are dropped, so "/a//b/" gives "a" and "b", and "/" gives no parts. The views point
// into path, so the caller's text must outlive the result.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// An object queued for destruction still exists until the queue runs, but lookups stop seeing it
// as soon as it is marked.
bool IsFindable(const GameObject* g) {
    return g->activeInHierarchy() && !g->IsPendingDestroy();
}

// Follows parts[k..] down through active children; duplicates of a name are all tried.
GameObject* Descend(GameObject* at, const std::vector<std::string_view>& parts, std::size_t k) {
    if (k == parts.size()) return at;
    Transform* t = at->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->gameObject();
        if (!IsFindable(child) || child->name() != parts[k]) continue;
        // A failed branch falls through to the next sibling. For "A/B" with two children named A,
        // of which only the second holds a B, the first A yields null and the loop goes on to the
        // second.
        if (GameObject* found = Descend(child, parts, k + 1)) return found;
    }
    return nullptr;
}

// Returns true once visit has accepted an object, which unwinds the whole recursion. An object
// that is not findable cuts off its subtree, because nothing below an inactive object is active in
// the hierarchy.
template <typename F>
bool WalkActive(GameObject* g, F& visit) {
    if (!IsFindable(g)) return false;
    if (visit(g)) return true;
    Transform* t = g->transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (WalkActive(t->GetChild(i)->gameObject(), visit)) return true;
    return false;
}

// Visits the active objects of every loaded scene depth first; stops when visit returns true.
template <typename F>
void WalkLoaded(F visit) {
    Engine* engine = Engine::Current();
    if (!engine) return;
    for (Scene* scene : engine->LoadedScenes())
        for (GameObject* root : scene->GetRootGameObjects())
            if (WalkActive(root, visit)) return;
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    MarkDestroyed();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Engine& engine = RequireEngine();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* self = owned.get();
    // The Transform is placed first and is not registered with the engine. RegisterTree, CopyTree
    // and ReplaceTransform all rely on it being at index 0.
    auto transform = std::make_unique<Transform>();
    self->transform_ = transform.get();
    transform->gameObject_ = self;
    self->components_.push_back(std::move(transform));
    // Without a parent, or with one already being destroyed, the object becomes a root of the
    // active scene. Under a parent it takes over that parent's scene and activity.
    if (parent && !parent->gameObject()->destroying_) {
        self->scene_ = parent->gameObject()->scene_;
        self->transform_->parent_ = parent;
        self->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
        parent->children_.push_back(std::move(owned));
    } else {
        self->scene_ = &engine.ActiveScene();
        self->scene_->roots_.push_back(std::move(owned));
    }
    return self;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    if (destroying_) {
        Log::Error("Cannot add " + std::string(component->KindName()) + " to \"" + name_ +
                   "\", which is being destroyed");
        return nullptr;
    }
    // An object has one Transform, so adding another kind means replacing it. That is allowed only
    // from the plain Transform to a derived type; a second plain one, or a change from one derived
    // type to another, is refused.
    if (auto* replacement = dynamic_cast<Transform*>(component.get())) {
        if (typeid(*transform_) != typeid(Transform) || typeid(*replacement) == typeid(Transform)) {
            Log::Error("\"" + name_ + "\" already has a " + transform_->KindName());
            return nullptr;
        }
        // Ownership passes through the cast pointer: component lets go first, so that two owners
        // never hold the same object.
        component.release();
        return ReplaceTransform(std::unique_ptr<Transform>(replacement));
    }
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // Registered before SyncLive, whose callbacks may add more components; those then come later
    // in the engine's order of addition.
    RequireEngine().Register(raw);
    raw->SyncLive();
    return raw;
}

// Swaps in a new Transform while keeping the place in the tree. The parent's list holds game
// objects, not transforms, so it needs no change, but each child's parent_ has to be pointed at
// the new one.
Transform* GameObject::ReplaceTransform(std::unique_ptr<Transform> replacement) {
    Transform* old = transform_;
    Transform* raw = replacement.get();
    raw->gameObject_ = this;
    raw->localRotation_ = old->localRotation_;
    raw->localScale_ = old->localScale_;
    raw->parent_ = old->parent_;
    raw->children_ = std::move(old->children_);
    for (auto& child : raw->children_) child->transform_->parent_ = raw;
    // Read before the next assignment, which frees the old Transform.
    Vector3 position = old->LocalPositionNow();
    components_[0] = std::move(replacement);
    transform_ = raw;
    // Through the setter, so a rectangle turns the old position into its anchored position.
    raw->SetLocalPosition(position);
    raw->SyncLive();
    return raw;
}

// Copies one object and its descendants without attaching, registering or waking anything. The map
// records each original with its copy, for objects and components alike, so that Instantiate can
// redirect references afterwards.
std::unique_ptr<GameObject> GameObject::CopyTree(const GameObject* original, CloneMap& map) {
    std::unique_ptr<GameObject> copy(new GameObject(original->name_));
    copy->tag_ = original->tag_;
    copy->layer_ = original->layer_;
    copy->activeSelf_ = original->activeSelf_;
    // Off until the whole tree is attached, so that RefreshActive wakes it in one walk.
    copy->activeInHierarchy_ = false;
    map.Add(original, copy.get());
    for (std::size_t i = 0; i < original->components_.size(); ++i) {
        const Component* c = original->components_[i].get();
        if (c->destroying_) continue;
        std::unique_ptr<Component> clone;
        if (i == 0) {
            clone = c->Clone();
            // The copy cannot do without a Transform, so a null clone falls back to a plain copy
            // here, whereas other components that cannot be cloned are left out with a warning.
            if (!clone) clone.reset(new Transform(*original->transform_));
            copy->transform_ = static_cast<Transform*>(clone.get());
        } else {
            clone = c->Clone();
            if (!clone) {
                Log::Warning(std::string("Instantiate: ") + c->KindName() + " on \"" + original->name_ +
                             "\" cannot be copied and is left out");
                continue;
            }
        }
        clone->gameObject_ = copy.get();
        map.Add(c, clone.get());
        copy->components_.push_back(std::move(clone));
    }
    for (auto& child : original->transform_->children_) {
        if (child->destroying_) continue;
        std::unique_ptr<GameObject> childCopy = CopyTree(child.get(), map);
        childCopy->transform_->parent_ = copy->transform_;
        copy->transform_->children_.push_back(std::move(childCopy));
    }
    return copy;
}

void GameObject::RegisterTree(GameObject* object) {
    Engine& engine = RequireEngine();
    // Starts at 1 to pass over the Transform. An object's own components are registered before
    // those of its children.
    for (std::size_t i = 1; i < object->components_.size(); ++i)
        engine.Register(object->components_[i].get());
    for (auto& child : object->transform_->children_) RegisterTree(child.get());
}

GameObject* GameObject::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    Engine& engine = RequireEngine();
    CloneMap map;
    std::unique_ptr<GameObject> copy = CopyTree(original, map);
    GameObject* raw = copy.get();
    // Runs only after the whole tree is copied, since a component may refer to an object or
    // component that comes later in the walk and would not be in the map yet.
    auto remap = [&map](auto& self, GameObject* g) -> void {
        for (auto& c : g->components_) c->RemapReferences(map);
        for (auto& child : g->transform_->children_) self(self, child.get());
    };
    remap(remap, raw);
    if (parent && !parent->gameObject()->destroying_) {
        raw->transform_->parent_ = parent;
        parent->children_.push_back(std::move(copy));
        raw->SetSceneRecursive(parent->gameObject()->scene_);
    } else {
        raw->transform_->parent_ = nullptr;
        engine.ActiveScene().roots_.push_back(std::move(copy));
        raw->SetSceneRecursive(&engine.ActiveScene());
    }
    // Parent, scene and registration are all settled before RefreshActive, so callbacks that run
    // on waking see a complete tree.
    RegisterTree(raw);
    raw->transform_->OnParentChanged(nullptr);
    raw->RefreshActive(parent ? parent->gameObject()->activeInHierarchy_ : true);
    return raw;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // The object's own wish is kept even when the parent is inactive. SetActive(true) under an
    // inactive parent sets the flag, RefreshActive computes false && true and changes nothing, and
    // the object wakes when the parent does.
    activeSelf_ = value;
    Transform* parent = transform_->parent_;
    RefreshActive(parent ? parent->gameObject()->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through activeInHierarchy_, so if it stays the same
    // the whole subtree can be skipped.
    if (now == activeInHierarchy_ || destroying_) return;
    activeInHierarchy_ = now;
    // Callbacks may add components or reparent children: walk by index and re-read the sizes.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!now)
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
        c->SyncLive();
    }
    for (std::size_t i = 0; i < transform_->children_.size(); ++i)
        transform_->children_[i]->RefreshActive(activeInHierarchy_);
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& child : transform_->children_) child->SetSceneRecursive(scene);
}

// Marks the descendants too, so the whole subtree drops out of lookups at once although only its
// top object is queued.
void GameObject::MarkPendingRecursive() {
    pendingDestroy_ = true;
    for (auto& child : transform_->children_) child->MarkPendingRecursive();
}

GameObject* GameObject::Find(std::string_view name) {
    // A leading slash ties the first part to a scene root. "/A/B" needs a root named A, while
    // "A/B" accepts an A at any depth.
    bool anchored = !name.empty() && name.front() == '/';
    auto parts = SplitPath(name);
    if (parts.empty()) return nullptr;
    GameObject* found = nullptr;
    if (anchored) {
        Engine* engine = Engine::Current();
        if (!engine) return nullptr;
        for (Scene* scene : engine->LoadedScenes()) {
            for (GameObject* root : scene->GetRootGameObjects()) {
                if (!IsFindable(root) || root->name() != parts[0]) continue;
                if ((found = Descend(root, parts, 1))) return found;
            }
        }
        return nullptr;
    }
    WalkLoaded([&](GameObject* g) {
        if (g->name() != parts[0]) return false;
        found = Descend(g, parts, 1);
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    WalkLoaded([&](GameObject* g) {
        if (g->tag_ != tag) return false;
        found = g;
        return true;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    WalkLoaded([&](GameObject* g) {
        if (g->tag_ == tag) out.push_back(g);
        // Returning false keeps the walk going, so that every match is collected.
        return false;
    });
    return out;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroying_) return;
    Engine& engine = RequireEngine();
    // Only roots can change scene lists, so the topmost ancestor moves and takes the whole tree
    // with it, even when a nested object was passed.
    GameObject* root = object->transform_->root()->gameObject();
    Scene& survivors = engine.SurvivorScene();
    if (root->scene_ == &survivors) return;
    auto& from = root->scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == root; });
    if (it == from.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    survivors.roots_.push_back(std::move(owned));
    root->SetSceneRecursive(&survivors);
}

void GameObject::Destroy(GameObject* object) {
    // The pending flag keeps an object from being queued twice.
    if (!object || object->destroying_ || object->pendingDestroy_) return;
    object->MarkPendingRecursive();
    RequireEngine().QueueDestroy(object);
}

void GameObject::Destroy(Component* component) {
    if (!component || component->destroying_ || component->pendingDestroy_) return;
    // The Transform holds the object's place in the tree and its children, so it can go only
    // together with the object.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Cannot destroy the Transform of \"" + component->name() +
                   "\"; destroy the object instead");
        return;
    }
    component->pendingDestroy_ = true;
    RequireEngine().QueueDestroy(component);
}

void GameObject::DestroyImmediate(GameObject* object) {
    DestroyNow(object);
}

void GameObject::DestroyImmediate(Component* component) {
    if (!component || component->destroying_) return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Cannot destroy the Transform of \"" + component->name() +
                   "\"; destroy the object instead");
        return;
    }
    GameObject* owner = component->gameObject_;
    // Set before any callback, so a nested call for the same component returns at once. live_ is
    // likewise cleared ahead of OnDisable.
    component->destroying_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(component)) b->StopAllCoroutines();
    if (component->live_) {
        component->live_ = false;
        Component::Invoke(component, "OnDisable", [component] { component->OnDisable(); });
    }
    if (component->awoken_)
        Component::Invoke(component, "OnDestroy", [component] { component->OnDestroy(); });
    auto& list = owner->components_;
    // Searched only now, because the callbacks may have changed the list and moved its entries.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
    if (it == list.end()) return;
    // Taken out of the list before it is freed, so the component's destructor runs when the list
    // no longer contains it.
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
}

// Takes two passes, so that every component here has been disabled before the first OnDestroy
// runs. The children follow after their parent. With destroying_ set first, AttachComponent
// refuses additions made by these callbacks.
void GameObject::NotifyDestroy() {
    destroying_ = true;
    pendingDestroy_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        c->destroying_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->StopAllCoroutines();
        if (c->live_) {
            c->live_ = false;
            Component::Invoke(c, "OnDisable", [c] { c->OnDisable(); });
        }
    }
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // A component that was never awoken gets no OnDestroy.
        if (c->awoken_) Component::Invoke(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
    for (std::size_t i = 0; i < transform_->children_.size(); ++i) transform_->children_[i]->NotifyDestroy();
}

void GameObject::DestroyNow(GameObject* object) {
    if (!object || object->destroying_) return;
    // The callbacks run while the tree is still linked; the sibling list is fetched and searched
    // afterwards, since they may have changed it.
    object->NotifyDestroy();
    auto& list = object->transform_->SiblingList();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
    if (it == list.end()) return;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    // Freeing runs the component destructors, which take the components out of the update list.
    owned.reset();
}

void GameObject::Dump(nlohmann::json& out) const {
    out = nlohmann::json::object();
    out["name"] = name_;
    out["activeSelf"] = activeSelf_;
    out["activeInHierarchy"] = activeInHierarchy_;
    out["tag"] = tag_;
    out["layer"] = layer_;
    nlohmann::json components = nlohmann::json::array();
    for (auto& c : components_) {
        if (c->destroying_) continue;
        nlohmann::json state = nlohmann::json::object();
        c->DumpState(state);
        // Written after DumpState, so these two values win over any keys of the same name that the
        // component wrote.
        state["kind"] = c->KindName();
        state["enabled"] = c->IsEnabledSelf();
        components.push_back(std::move(state));
    }
    out["components"] = std::move(components);
    nlohmann::json children = nlohmann::json::array();
    for (auto& child : transform_->children_) {
        // Only objects already being destroyed are left out; one merely queued still appears in
        // the dump.
        if (child->destroying_) continue;
        nlohmann::json node;
        child->Dump(node);
        children.push_back(std::move(node));
    }
    out["children"] = std::move(children);
}

}  // namespace rf::engine
