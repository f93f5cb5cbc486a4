#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy. A transform owns the
// objects of its children, in sibling order. World values are derived through the parent chain.
// RectTransform derives from it: the hooks below let a rectangle follow its parent and keep its local
// position in step with its anchors.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace rf::engine {

class Scene;

class Transform : public Component {
  public:
    Transform() = default;
    ~Transform() override;

    const char* KindName() const override { return "Transform"; }
    void DumpState(nlohmann::json& out) const override;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Moves this object under parent (null: to the root of its scene), as the last sibling. With
    // worldPositionStays the world position, rotation and scale are kept, otherwise the local values.
    // Refuses (and logs) a parent inside this object's own subtree.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;  // null when out of range
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);  // clamped to the sibling range
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A path of child names ("Panel/Button/Label") below this transform; null when not found.
    Transform* Find(std::string_view path) const;

    // Local values, relative to the parent.
    Vector3 localPosition() const { return LocalPositionNow(); }
    void SetLocalPosition(Vector3 value);
    Quaternion localRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion value);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 value);

    // World values.
    Vector3 position() const;
    void SetPosition(Vector3 world);
    Quaternion rotation() const;
    void SetRotation(Quaternion world);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
    // The world scale as the product of the local scales (exact without rotated, non-uniform parents).
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }
    void Translate(Vector3 world) { SetPosition(position() + world); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

  protected:
    // Subclasses copy the local values; the hierarchy is never copied this way.
    Transform(const Transform& other);

    // The local position, brought up to date first when a subclass derives it lazily.
    const Vector3& LocalPositionNow() const {
        if (localPositionStale_) RefreshLocalPosition();
        return localPosition_;
    }
    // Called when localPositionStale_ is set; must store the fresh value and clear the flag.
    virtual void RefreshLocalPosition() const { localPositionStale_ = false; }
    // A local value was set (position, rotation or scale), after the change.
    virtual void OnLocalChanged() {}
    // Position set through the local or world setters; the default stores it.
    virtual void StoreLocalPosition(Vector3 value) { localPosition_ = value; }
    // This transform moved to another parent (before the world values are restored) or sibling place.
    virtual void OnParentChanged(Transform* /*oldParent*/) {}
    virtual void OnSiblingOrderChanged() {}

    mutable Vector3 localPosition_ = Vector3::Zero();
    mutable bool localPositionStale_ = false;

  private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;

    std::vector<std::unique_ptr<GameObject>>& SiblingList() const;

    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace rf::engine
