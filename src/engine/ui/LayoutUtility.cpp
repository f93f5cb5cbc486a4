/*
 * Works out how much room a rectangle asks for by scanning the components on its object. Pick does
 * the scan for one reading; the getters choose the width or height reading by axis, where 0 is
 * horizontal and any other value vertical. Nothing is cached, so each call walks the components
 * again.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/LayoutInterfaces.h"

namespace rf::engine {
namespace {

// A component that is not a Behaviour has no enabled state, so it counts as live.
bool Live(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

template <typename F>
float Pick(const RectTransform& rect, F value, float fallback) {
    float best = fallback;
    // Starts so low that the first element with a say replaces the fallback, even with a smaller
    // value.
    int bestPriority = -2147483647;
    GameObject* object = rect.gameObject();
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        auto* element = dynamic_cast<ILayoutElement*>(c);
        if (!element || !Live(c)) continue;
        float v = value(*element);
        // A negative value means no say. It is skipped before its priority is read, so it cannot
        // hide a lower-priority element.
        if (v < 0) continue;
        int priority = element->layoutPriority();
        // Priorities 1, 1 and 0 with values 50, 80 and 200 give 80.
        if (priority > bestPriority) {
            bestPriority = priority;
            best = v;
        } else if (priority == bestPriority && v > best) {
            best = v;
        }
    }
    return best;
}

}  // namespace

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    if (axis == 0)
        return Pick(
            rect, [](const ILayoutElement& e) { return e.minWidth(); }, 0.0f);
    return Pick(
        rect, [](const ILayoutElement& e) { return e.minHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    float preferred = axis == 0
                          ? Pick(
                                rect, [](const ILayoutElement& e) { return e.preferredWidth(); }, 0.0f)
                          : Pick(
                                rect, [](const ILayoutElement& e) { return e.preferredHeight(); }, 0.0f);
    // A minimum of 100 with a preferred size of 60 gives 100.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    if (axis == 0)
        return Pick(
            rect, [](const ILayoutElement& e) { return e.flexibleWidth(); }, 0.0f);
    return Pick(
        rect, [](const ILayoutElement& e) { return e.flexibleHeight(); }, 0.0f);
}

// One live ignorer that says yes is enough; disabled ones are passed over.
bool LayoutUtility::IgnoresLayout(const GameObject& object) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* c = object.ComponentAt(i);
        auto* ignorer = dynamic_cast<ILayoutIgnorer*>(c);
        if (ignorer && Live(c) && ignorer->ignoreLayout()) return true;
    }
    return false;
}

}  // namespace rf::engine
