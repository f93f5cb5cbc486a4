/*
 * Works out when a component gets Awake, OnEnable and OnDisable by comparing its flags with its
 * object's activity, and answers name, tag and transform from that object.
 */
#include "engine/Component.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace rf::engine {

Component::~Component() {
    MarkDestroyed();
    // Current() is null once the engine is gone, and then there is no registry to leave.
    if (registered_)
        if (Engine* engine = Engine::Current()) engine->Unregister(this);
}

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    // Returned by reference, so the fallback for a component without an object must outlive the
    // call.
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return gameObject_ ? gameObject_->tag() : none;
}

bool Component::CompareTag(std::string_view value) const {
    return tag() == value;
}

bool Component::isActiveAndEnabled() const {
    return gameObject_ && gameObject_->activeInHierarchy() && IsEnabledSelf() && !destroying_;
}

void Component::RefreshLive() {
    SyncLive();
}

void Component::SyncLive() {
    if (!gameObject_ || destroying_) return;
    // The enabled flag plays no part here, so a disabled component on an active object still gets
    // Awake.
    if (!awoken_ && gameObject_->activeInHierarchy()) {
        // Set before the call because Awake can re-enter: if it calls SetEnabled(false), the
        // nested SyncLive skips Awake and changes nothing, and back here shouldBeLive is false, so
        // OnEnable is not sent.
        awoken_ = true;
        Invoke(this, "Awake", [this] { Awake(); });
        if (destroying_ || !gameObject_) return;
    }
    bool shouldBeLive = awoken_ && !destroying_ && gameObject_->activeInHierarchy() && IsEnabledSelf();
    if (shouldBeLive && !live_) {
        live_ = true;
        Invoke(this, "OnEnable", [this] { OnEnable(); });
    } else if (!shouldBeLive && live_) {
        live_ = false;
        Invoke(this, "OnDisable", [this] { OnDisable(); });
    }
}

void Component::ReportCallbackError(const Component* component, const char* callback, const char* what) {
    Log::Error(std::string("Exception in ") + component->KindName() + "." + callback + " on \"" +
               component->name() + "\": " + what);
}

}  // namespace rf::engine
