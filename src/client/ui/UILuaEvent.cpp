/*
 * Takes UI events from the forwarding subclasses and delivers them to the listeners registered
 * under the event's code. Forward is the single path: it gives the sound and scale feedback,
 * records the event and its time, calls host callbacks, then script functions, and last offers the
 * event to a widget underneath. Start has to run before the first press, since it stores the scale
 * that the feedback works from.
 */
#include "client/ui/UILuaEvent.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "client/bridge/TweenPack.h"
#include "client/bridge/Util.h"
#include "client/context/Facade.h"
#include "client/ui/UIEventClock.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RaycastResult.h"

namespace rf {

float UILuaEvent::latestEventTime() {
    engine::Engine* engine = engine::Engine::Current();
    // The clock belongs to the running engine, so with no engine the time reads as 0 and setting
    // it does nothing.
    return engine ? engine->GetServices().GetOrAdd<UIEventClock>().latestEventTime : 0.0f;
}

void UILuaEvent::SetLatestEventTime(float value) {
    if (engine::Engine* engine = engine::Engine::Current())
        engine->GetServices().GetOrAdd<UIEventClock>().latestEventTime = value;
}

void UILuaEvent::Start() {
    // Both scale tweens aim from this value, so a scale set after Start is replaced on the next
    // press and release when clickScale is on.
    defaultScale = transform()->localScale();
    luaManager = Facade::Instance().GetManager("LuaManager");
}

void UILuaEvent::SetListener(int type, script::FunctionRef function) {
    if (!function) return;
    auto& list = luaEventDelegates[type];
    // Adding the same function again for one type changes nothing, though it may be listed under
    // several types.
    if (std::find(list.begin(), list.end(), function) == list.end()) list.push_back(std::move(function));
}

void UILuaEvent::SetListener(int type, HostCallback callback) {
    // No duplicate check here, unlike the script overload: a callback added twice runs twice.
    if (callback) eventDelegates[type].push_back(std::move(callback));
}

void UILuaEvent::ClearListener() {
    eventDelegates.clear();
    luaEventDelegates.clear();
}

void UILuaEvent::SetColor(engine::Color color) {
    for (engine::Graphic* g : gameObject()->GetComponentsInChildren<engine::Graphic>(false))
        if (g->isActiveAndEnabled()) g->SetColor(color);
}

void UILuaEvent::PlayAudio() {
    if (!clickAudioPath.empty()) Util::CallMethod("AudioManager", "PlayOnce", clickAudioPath, 0);
}

void UILuaEvent::StartScale() {
    if (!clickScale) return;
    // The target comes from defaultScale, not the current scale, so quick presses do not add up:
    // with scale 1 and pressScale 0.9 a second press still aims at 0.9, not 0.81.
    engine::TweenManager::Instance().Scale(TweenTargets::LocalScale(transform()), defaultScale * pressScale,
                                           scaleDuration);
}

void UILuaEvent::EndScale() {
    if (!clickScale) return;
    engine::TweenManager::Instance().Scale(TweenTargets::LocalScale(transform()), defaultScale,
                                           scaleDuration);
}

void UILuaEvent::Forward(engine::EEventTriggerType type, engine::BaseEventData* data) {
    using T = engine::EEventTriggerType;
    if (type == T::PointerClick) PlayAudio();
    if (type == T::PointerDown) StartScale();
    if (type == T::PointerUp) EndScale();
    // Event and time are recorded before any listener runs, so listeners can read both from the
    // component.
    eventData = data;
    SetLatestEventTime(engine::Time::time());
    const int code = static_cast<int>(type);
    // A listener may destroy this widget, so self is tested before each call and again before
    // PassThrough, which uses members.
    engine::Ref<UILuaEvent> self(this);
    // Copies: a listener may add or clear listeners while it runs.
    if (auto it = eventDelegates.find(code); it != eventDelegates.end()) {
        std::vector<HostCallback> callbacks = it->second;
        for (auto& callback : callbacks) {
            if (!self) return;
            // Caught for each callback, so one that throws is logged and the rest still run.
            try {
                callback(*this);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("UI event listener on \"") + name() +
                                   "\" failed: " + e.what());
            }
        }
    }
    if (auto it = luaEventDelegates.find(code); it != luaEventDelegates.end()) {
        std::vector<script::FunctionRef> functions = it->second;
        for (auto& fn : functions) {
            if (!self) return;
            fn.Call(this);  // a failing script listener is logged by the call; the next one still runs
        }
    }
    if (!self) return;
    PassThrough(type, data);
}

void UILuaEvent::PassThrough(engine::EEventTriggerType type, engine::BaseEventData* data) {
    const int code = static_cast<int>(type);
    // Only codes 0 to 7 and 12 to 14 can pass, and only when listed in passEvents: 13 qualifies, 9
    // does not.
    const bool pointerDriven = (code >= 0 && code <= 7) || (code >= 12 && code <= 14);
    // passing_ stops a loop: the event handed on below could come back to this widget and be
    // passed on again.
    if (!pointerDriven || !passEvents.count(code) || passing_) return;
    auto* pointer = dynamic_cast<engine::PointerEventData*>(data);
    engine::EventSystem* events = engine::EventSystem::current();
    if (!pointer || !events) return;
    std::vector<engine::RaycastResult> hits;
    events->RaycastAll(pointer->position, hits);
    engine::GameObject* current = pointer->pointerCurrentRaycast.gameObject;
    for (const engine::RaycastResult& hit : hits) {
        // The widget's own parts are not "underneath": passing to them would deliver the event twice.
        if (!hit.gameObject || hit.gameObject == current ||
            hit.gameObject->transform()->IsChildOf(transform()))
            continue;
        passing_ = true;
        engine::ExecuteEvents::ExecuteHierarchy(hit.gameObject, *pointer, type);
        passing_ = false;
        // Only the first hit outside this widget gets the event, not every widget under the
        // pointer.
        break;
    }
}

}  // namespace rf
