#pragma once
// Sizes an object asks its layout group for, over those its graphics would give (a higher layout
// priority), and whether the group leaves it out entirely. A negative size means "no say".
#include "engine/Behaviour.h"
#include "engine/ui/LayoutInterfaces.h"

namespace rf::engine {

class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
  public:
    LayoutElement() = default;
    const char* KindName() const override { return "LayoutElement"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    bool ignoreLayout() const override { return ignoreLayout_; }
    void SetIgnoreLayout(bool value);
    float minWidth() const override { return minWidth_; }
    void SetMinWidth(float value);
    float minHeight() const override { return minHeight_; }
    void SetMinHeight(float value);
    float preferredWidth() const override { return preferredWidth_; }
    void SetPreferredWidth(float value);
    float preferredHeight() const override { return preferredHeight_; }
    void SetPreferredHeight(float value);
    float flexibleWidth() const override { return flexibleWidth_; }
    void SetFlexibleWidth(float value);
    float flexibleHeight() const override { return flexibleHeight_; }
    void SetFlexibleHeight(float value);
    int layoutPriority() const override { return layoutPriority_; }
    void SetLayoutPriority(int value);

  protected:
    LayoutElement(const LayoutElement&) = default;
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

  private:
    void Changed();
    void Set(float& field, float value);

    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
};

}  // namespace rf::engine
