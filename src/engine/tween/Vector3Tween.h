#pragma once
// A point (position, local position, scale, anchored position) from wherever it is when the tween
// starts to an end value.
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

class Vector3Tween final : public Tween {
  public:
    // Whole numbers only, for pixel-exact UI motion.
    Vector3Tween* SetSnapping(bool snapping);
    Vector3 StartValue() const { return start_; }
    Vector3 EndValue() const { return end_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    Vector3Tween() = default;

    TweenAccessor<Vector3> target_;
    Vector3 start_;
    Vector3 end_;
    bool snapping_ = false;
};

}  // namespace rf::engine
