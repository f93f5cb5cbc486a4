#pragma once
// A piece of behaviour or data attached to a scene object. The engine drives every component through
// one life cycle: Awake when it first finds itself in an active hierarchy, OnEnable/OnDisable as it
// becomes live or stops being live, Start just before its first update, the per-frame callbacks, and
// OnDestroy when it (or its object) is destroyed. Focus, pause and quit reach every component.
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace rf::engine {

class GameObject;
class Transform;
class Engine;

class CloneMap;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    const char* KindName() const override { return "Component"; }

    // The owner; set before Awake and valid for the component's whole life.
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <typename T>
    T* GetComponent() const;

    // Plain components are always enabled; behaviours can be switched off.
    virtual bool IsEnabledSelf() const { return true; }
    // Enabled and on an object that is active in the hierarchy: the state in which it gets updates.
    bool isActiveAndEnabled() const;
    // Destroy() was called and the end of the frame has not come yet.
    bool IsPendingDestroy() const { return pendingDestroy_; }
    bool HasStarted() const { return started_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*pause*/) {}
    virtual void OnApplicationQuit() {}

    // Readable state for the scene dump: texts, values, names. The dumper writes "kind" and "enabled".
    virtual void DumpState(nlohmann::json& /*out*/) const {}

    // A detached copy of this component's settings for GameObject::Instantiate; null for kinds that
    // cannot be copied. References to objects are remapped afterwards, once the whole copy exists.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Points references into the original tree at their copies (map holds original → copy).
    virtual void RemapReferences(const CloneMap& /*map*/) {}

  protected:
    // Copies carry no life-cycle state: they wake and start like any new component.
    Component(const Component& other) : Object(other) {}

    // Behaviours call this when their enabled flag flips so the live state follows.
    void RefreshLive();

  private:
    friend class GameObject;
    friend class Engine;

    // Brings the callbacks in line with the current activity: Awake once, then OnEnable/OnDisable.
    void SyncLive();
    // Runs one callback; an exception is logged with the component and callback and goes no further,
    // so one faulty component does not stop the frame.
    template <typename F>
    static void Invoke(Component* component, const char* callback, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            ReportCallbackError(component, callback, e.what());
        } catch (...) {
            ReportCallbackError(component, callback, "unknown exception");
        }
    }
    static void ReportCallbackError(const Component* component, const char* callback, const char* what);

    GameObject* gameObject_ = nullptr;
    std::size_t registryIndex_ = 0;
    bool registered_ = false;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable was called and OnDisable not yet
    bool started_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
};

}  // namespace rf::engine
