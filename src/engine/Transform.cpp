/*
 * Keeps the scene tree and derives world values from it. Each object is owned by its parent's
 * child list or, without a parent, by its scene's root list, and reparenting moves that ownership
 * from one list to the other. Only local values are stored; world getters walk the parent chain at
 * each call, and world setters convert to local values and go through the local setters. Those
 * setters end in OnLocalChanged, so a subclass hears of changes made either way.
 */
#include "engine/Transform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace rf::engine {
namespace {

nlohmann::json VectorJson(Vector3 v) {
    return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
}

// An axis scaled to 0 has no inverse; it yields 0 here instead of infinity or NaN.
float SafeDivide(float a, float b) {
    return b == 0.0f ? 0.0f : a / b;
}

}  // namespace

// Destroying children_ needs the complete GameObject type, which this file includes.
Transform::~Transform() = default;

// Reading through LocalPositionNow() refreshes a stale source first, so the copy can start with
// its own stale flag clear.
Transform::Transform(const Transform& other)
    : Component(other),
      localPosition_(other.LocalPositionNow()),
      localRotation_(other.localRotation_),
      localScale_(other.localScale_) {}

void Transform::SetLocalPosition(Vector3 value) {
    StoreLocalPosition(value);
    OnLocalChanged();
}

void Transform::SetLocalRotation(Quaternion value) {
    // Repeated products, as in Rotate, would otherwise drift away from unit length.
    localRotation_ = value.Normalized();
    OnLocalChanged();
}

void Transform::SetLocalScale(Vector3 value) {
    localScale_ = value;
    OnLocalChanged();
}

void Transform::DumpState(nlohmann::json& out) const {
    out["localPosition"] = VectorJson(LocalPositionNow());
    out["localEulerAngles"] = VectorJson(localEulerAngles());
    out["localScale"] = VectorJson(localScale_);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// A transform counts as its own child here; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)]->transform();
}

// The result depends on parent_, so it must be fetched before parent_ changes. A transform without
// a parent must have a scene.
std::vector<std::unique_ptr<GameObject>>& Transform::SiblingList() const {
    if (parent_) return parent_->children_;
    return gameObject()->scene()->roots_;
}

int Transform::GetSiblingIndex() const {
    auto& list = SiblingList();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    // With no siblings, last would be -1 and the clamp range invalid.
    if (list.empty()) return;
    int last = static_cast<int>(list.size()) - 1;
    int target = std::clamp(index, 0, last);
    int from = GetSiblingIndex();
    if (from == target) return;
    auto begin = list.begin();
    if (from < target) {
        // Moving A from 0 to 2 in A B C D gives B C A D; the branch below moves D from 3 to 1,
        // giving A D B C. The others keep their order.
        std::rotate(begin + from, begin + from + 1, begin + target + 1);
    } else {
        std::rotate(begin + target, begin + from, begin + from + 1);
    }
    OnSiblingOrderChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList().size()) - 1);
}

// An empty path returns this transform, and empty parts are skipped, so "/Panel//Button/" equals
// "Panel/Button". The first live child with a matching name is taken at each level, without going
// back to try a later one of the same name.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (auto& child : at->children_) {
            if (!child->destroying_ && child->name() == part) {
                next = child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* self = gameObject();
    if (parent == parent_) return;
    // This also refuses the transform itself. A cycle would make the walks up the parent chain
    // endless.
    if (parent && parent->IsChildOf(this)) {
        Log::Error("Cannot make \"" + self->name() + "\" a child of its own descendant \"" +
                   parent->gameObject()->name() + "\"");
        return;
    }
    // World values depend on the old chain, so they are read before anything moves.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    auto& from = SiblingList();
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == self; });
    // Ownership is taken out before the erase, which would otherwise destroy the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);

    Scene* scene = parent ? parent->gameObject()->scene() : self->scene();
    Transform* oldParent = parent_;
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(owned));
    } else {
        scene->roots_.push_back(std::move(owned));
    }
    if (scene != self->scene()) self->SetSceneRecursive(scene);
    OnParentChanged(oldParent);

    if (worldPositionStays) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        Vector3 parentScale = parent ? parent->lossyScale() : Vector3::One();
        // World scale 2 under a parent scale of 4 gives local scale 0.5. The direct store bypasses
        // SetLocalScale, hence the OnLocalChanged call after it.
        localScale_ = {SafeDivide(worldScale.x, parentScale.x), SafeDivide(worldScale.y, parentScale.y),
                       SafeDivide(worldScale.z, parentScale.z)};
        OnLocalChanged();
    }
    // A root object has no parent to switch it off, so it counts as under an active one.
    self->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
}

// Each level scales, then rotates, then moves. Without rotation, x = 1 at scale 2 and position 5
// becomes 7, and a parent of scale 3 at 0 makes it 21.
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 v = local;
    for (const Transform* t = this; t; t = t->parent_)
        v = t->LocalPositionNow() + t->localRotation_ * Vector3::Scale(t->localScale_, v);
    return v;
}

// Undoes TransformPoint from the outermost parent inwards, with the steps reversed at each level:
// 21 / 3 = 7, then (7 - 5) / 2 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 v = parent_ ? parent_->InverseTransformPoint(world) : world;
    v = localRotation_.Inverse() * (v - LocalPositionNow());
    return {SafeDivide(v.x, localScale_.x), SafeDivide(v.y, localScale_.y), SafeDivide(v.z, localScale_.z)};
}

Vector3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(LocalPositionNow()) : LocalPositionNow();
}

void Transform::SetPosition(Vector3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
    // World rotation is parent * local, so the parent's inverse must stand on the left.
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(t->localScale_, s);
    return s;
}

}  // namespace rf::engine
