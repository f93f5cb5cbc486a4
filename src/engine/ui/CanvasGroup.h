#pragma once
// Alpha, interactivity and ray cast blocking for a whole subtree. Groups multiply their alphas and
// combine their flags down the hierarchy until a group that ignores its parents.
#include "engine/Behaviour.h"

namespace rf::engine {

class CanvasGroup : public Behaviour {
  public:
    CanvasGroup() = default;
    const char* KindName() const override { return "CanvasGroup"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    float alpha() const { return alpha_; }
    void SetAlpha(float value);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value);
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool value);

    // What the enabled groups at and above an object make of it.
    static float GroupAlpha(const GameObject* object);
    static bool AllowsInteraction(const GameObject* object);
    static bool AllowsRaycasts(const GameObject* object);

  protected:
    CanvasGroup(const CanvasGroup&) = default;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace rf::engine
