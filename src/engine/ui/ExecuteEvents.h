#pragma once
// Delivering an event to an object: every enabled component of it that implements the event's
// interface gets it, in component order. ExecuteHierarchy goes up from an object to the first that
// handles the event; GetEventHandler finds that object without sending. A handler that throws is
// logged and the next one still runs.
#include <exception>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/EventHandlers.h"

namespace rf::engine {

class ExecuteEvents {
  public:
    template <typename H>
    static bool CanHandle(const GameObject* object) {
        if (!object) return false;
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* c = object->ComponentAt(i);
            if (dynamic_cast<H*>(c) && ShouldSend(c)) return true;
        }
        return false;
    }

    template <typename H>
    static GameObject* GetEventHandler(GameObject* object) {
        for (GameObject* g = object; g; g = Parent(g))
            if (CanHandle<H>(g)) return g;
        return nullptr;
    }

    // call(handler) for each handling component; true when there was at least one.
    template <typename H, typename F>
    static bool Execute(GameObject* target, F&& call) {
        if (!target || !target->IsAlive()) return false;
        std::vector<Ref<Component>> handlers;
        for (std::size_t i = 0; i < target->ComponentCount(); ++i) {
            Component* c = target->ComponentAt(i);
            if (dynamic_cast<H*>(c) && ShouldSend(c)) handlers.emplace_back(c);
        }
        for (auto& ref : handlers) {
            Component* c = ref.Get();
            // A handler before it may have switched this one off or destroyed it.
            if (!c || !ShouldSend(c)) continue;
            try {
                call(*dynamic_cast<H*>(c));
            } catch (const std::exception& e) {
                ReportError(c, e.what());
            } catch (...) {
                ReportError(c, "unknown exception");
            }
        }
        return !handlers.empty();
    }

    // The object that handled it, or null.
    template <typename H, typename F>
    static GameObject* ExecuteHierarchy(GameObject* root, F&& call) {
        GameObject* target = GetEventHandler<H>(root);
        if (target) Execute<H>(target, call);
        return target;
    }

    // By event type, for code that forwards events it did not make itself. Pointer types need
    // PointerEventData, Move needs AxisEventData; a mismatch sends nothing and returns false / null.
    static bool Execute(GameObject* target, BaseEventData& data, EEventTriggerType type);
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EEventTriggerType type);
    static bool CanHandle(const GameObject* object, EEventTriggerType type);
    static GameObject* GetEventHandler(GameObject* object, EEventTriggerType type);

  private:
    static bool ShouldSend(Component* c) {
        auto* b = dynamic_cast<Behaviour*>(c);
        return b ? b->isActiveAndEnabled() : c->gameObject()->activeInHierarchy();
    }
    static GameObject* Parent(GameObject* g) {
        Transform* p = g->transform()->parent();
        return p ? p->gameObject() : nullptr;
    }
    static void ReportError(Component* c, const char* what);
};

}  // namespace rf::engine
