/*
 * Combines the canvas groups at and above an object into one alpha, one interaction flag and one
 * raycast flag. ForGroups() climbs the parents and the three static queries fold what it visits.
 * No result is cached here, so a query reflects the groups as they are at that moment.
 */
#include "engine/ui/CanvasGroup.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {
namespace {

// Visits the enabled groups from object upwards, stopping after one that ignores its parents.
template <typename F>
void ForGroups(const GameObject* object, F visit) {
    for (const GameObject* g = object; g;) {
        // Acted on only after the object's components are all visited, so a second group on the
        // same object still counts.
        bool stop = false;
        for (std::size_t i = 0; i < g->ComponentCount(); ++i) {
            auto* group = dynamic_cast<CanvasGroup*>(g->ComponentAt(i));
            // A disabled group is passed over entirely, its ignoreParentGroups() included.
            if (!group || !group->enabled()) continue;
            visit(*group);
            if (group->ignoreParentGroups()) stop = true;
        }
        if (stop) return;
        Transform* parent = g->transform()->parent();
        g = parent ? parent->gameObject() : nullptr;
    }
}

}  // namespace

std::unique_ptr<Component> CanvasGroup::Clone() const {
    return std::unique_ptr<Component>(new CanvasGroup(*this));
}

void CanvasGroup::DumpState(nlohmann::json& out) const {
    out["alpha"] = alpha_;
    out["interactable"] = interactable_;
    out["blocksRaycasts"] = blocksRaycasts_;
    out["ignoreParentGroups"] = ignoreParentGroups_;
}

void CanvasGroup::SetAlpha(float value) {
    // No invalidation here, unlike SetBlocksRaycasts(); GroupAlpha() picks up the new value on its
    // next call.
    alpha_ = std::clamp(value, 0.0f, 1.0f);
}

void CanvasGroup::SetInteractable(bool value) {
    interactable_ = value;
}

void CanvasGroup::SetBlocksRaycasts(bool value) {
    if (blocksRaycasts_ == value) return;
    blocksRaycasts_ = value;
    UIRuntime::InvalidateCurrent();
}

void CanvasGroup::SetIgnoreParentGroups(bool value) {
    if (ignoreParentGroups_ == value) return;
    ignoreParentGroups_ = value;
    UIRuntime::InvalidateCurrent();
}

void CanvasGroup::OnEnable() {
    UIRuntime::InvalidateCurrent();
}

void CanvasGroup::OnDisable() {
    UIRuntime::InvalidateCurrent();
}

// Nested groups multiply: 0.5 inside 0.5 gives 0.25. No group, or a null object, gives 1.
float CanvasGroup::GroupAlpha(const GameObject* object) {
    float alpha = 1.0f;
    ForGroups(object, [&](const CanvasGroup& g) { alpha *= g.alpha(); });
    return alpha;
}

// One group that is not interactable is enough to refuse; with no group the answer is true.
bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    bool allowed = true;
    ForGroups(object, [&](const CanvasGroup& g) { allowed = allowed && g.interactable(); });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    bool allowed = true;
    ForGroups(object, [&](const CanvasGroup& g) { allowed = allowed && g.blocksRaycasts(); });
    return allowed;
}

}  // namespace rf::engine
