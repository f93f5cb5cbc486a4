/*
 * Queues rectangles whose layout has changed and recomputes them. The static entry points reach
 * one shared instance through UIRuntime. Mark climbs to the topmost group affected and queues that
 * root once; RebuildQueued later rebuilds each queued root. A rebuild runs four passes: calculate
 * then control for widths, and the same for heights.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

// Components that are not a Behaviour cannot be disabled, so they count as live.
bool Live(Component* c) {
    auto* b = dynamic_cast<Behaviour*>(c);
    return !b || b->isActiveAndEnabled();
}

template <typename T>
bool Has(const GameObject* object) {
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        if (dynamic_cast<T*>(c) && Live(c)) return true;
    }
    return false;
}

RectTransform* ChildRect(const RectTransform& rect, int i) {
    return dynamic_cast<RectTransform*>(rect.GetChild(i));
}

// Children first: an element's sizes may depend on its children's (a group's totals).
void Calculate(RectTransform& rect, bool horizontal) {
    GameObject* object = rect.gameObject();
    if (!object->activeInHierarchy()) return;
    // Only a live group's sizes draw on its children, so the descent stops at objects without one.
    if (Has<ILayoutGroup>(object)) {
        for (int i = 0; i < rect.childCount(); ++i)
            if (RectTransform* child = ChildRect(rect, i)) Calculate(*child, horizontal);
    }
    for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
        Component* c = object->ComponentAt(i);
        auto* element = dynamic_cast<ILayoutElement*>(c);
        if (!element || !Live(c)) continue;
        if (horizontal) {
            element->CalculateLayoutInputHorizontal();
        } else {
            element->CalculateLayoutInputVertical();
        }
    }
}

// Parents first: self controllers of an object, then its other controllers, then the children.
void Control(RectTransform& rect, bool horizontal) {
    GameObject* object = rect.gameObject();
    if (!object->activeInHierarchy()) return;
    std::vector<ILayoutController*> controllers;
    // Pass 0 collects the self controllers and pass 1 the rest, so an object has its own size
    // before a group on it places children inside.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* c = object->ComponentAt(i);
            auto* controller = dynamic_cast<ILayoutController*>(c);
            if (!controller || !Live(c)) continue;
            bool self = dynamic_cast<ILayoutSelfController*>(c) != nullptr;
            if (self == (pass == 0)) controllers.push_back(controller);
        }
    }
    // An object with no live controller ends the descent, and nothing below it is controlled in
    // this run.
    if (controllers.empty()) return;
    for (ILayoutController* controller : controllers) {
        if (horizontal) {
            controller->SetLayoutHorizontal();
        } else {
            controller->SetLayoutVertical();
        }
    }
    for (int i = 0; i < rect.childCount(); ++i)
        if (RectTransform* child = ChildRect(rect, i)) Control(*child, horizontal);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect) return;
    // With no UI runtime found, the mark is simply dropped.
    if (UIRuntime* ui = UIRuntime::Find()) ui->Layout().Mark(rect);
}

// Rebuilds at once from the given rectangle, without climbing to a parent group and without
// touching the queue.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (!rect) return;
    UIRuntime::Get().Layout().Rebuild(rect);
}

void LayoutRebuilder::Mark(RectTransform* rect) {
    // Sizes the rebuild sets must not queue it again.
    if (rebuilding_ || !rect->gameObject()) return;
    RectTransform* root = rect;
    // Climbs while the direct parent has a live group. If A and B hold groups and C is in B in A,
    // marking C queues A; a parent without a group stops the climb.
    for (RectTransform* parent = root->parentRect(); parent && Has<ILayoutGroup>(parent->gameObject());
         parent = parent->parentRect())
        root = parent;
    // No group above and no controller here means there is nothing to lay out.
    if (root == rect && !Has<ILayoutController>(rect->gameObject())) return;
    // One entry per root is enough, however many of its descendants are marked.
    for (auto& queued : queue_)
        if (queued.Get() == root) return;
    queue_.emplace_back(root);
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
    if (!root || !root->gameObject()) return;
    // Only the outermost call clears the flag, so a nested rebuild does not let marks through
    // while the outer one is still setting sizes.
    bool outer = !rebuilding_;
    rebuilding_ = true;
    ++rebuilds_;
    Calculate(*root, true);
    Control(*root, true);
    // Heights are calculated after the widths are set, because a height may depend on the width,
    // as with wrapped text.
    Calculate(*root, false);
    Control(*root, false);
    if (outer) rebuilding_ = false;
}

void LayoutRebuilder::RebuildQueued() {
    if (queue_.empty()) return;
    // Takes the entries out first, so the loop runs over a list that Mark cannot alter. A
    // reference that no longer yields a rectangle is skipped.
    auto queue = std::move(queue_);
    queue_.clear();
    for (auto& ref : queue)
        if (RectTransform* rect = ref.Get()) Rebuild(rect);
}

}  // namespace rf::engine
