#pragma once
// Sizes its own rectangle per axis to what its object asks for (min or preferred: a text's size, a
// layout group's totals), keeping the anchors; unconstrained leaves the axis alone.
#include "engine/Behaviour.h"
#include "engine/ui/LayoutInterfaces.h"

namespace rf::engine {

enum class EFitMode : unsigned char { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Behaviour, public ILayoutSelfController {
  public:
    ContentSizeFitter() = default;
    const char* KindName() const override { return "ContentSizeFitter"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    EFitMode horizontalFit() const { return fit_[0]; }
    void SetHorizontalFit(EFitMode value);
    EFitMode verticalFit() const { return fit_[1]; }
    void SetVerticalFit(EFitMode value);

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }

  protected:
    ContentSizeFitter(const ContentSizeFitter&) = default;
    void OnEnable() override { SetDirty(); }

  private:
    void Fit(int axis);
    void SetDirty();

    EFitMode fit_[2] = {EFitMode::Unconstrained, EFitMode::Unconstrained};
};

}  // namespace rf::engine
