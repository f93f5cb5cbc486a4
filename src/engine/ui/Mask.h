#pragma once
// Clips its object and everything below it to the shape of its object's graphic (its rectangle, for
// ray casts now and for drawing later); the mask's own graphic may be hidden while it clips.
#include "engine/Behaviour.h"

namespace rf::engine {

class Mask : public Behaviour {
  public:
    Mask() = default;
    const char* KindName() const override { return "Mask"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool value) { showMaskGraphic_ = value; }
    // Enabled with an enabled graphic beside it: only then does it clip.
    bool MaskEnabled() const;

  protected:
    Mask(const Mask&) = default;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool showMaskGraphic_ = true;
};

}  // namespace rf::engine
