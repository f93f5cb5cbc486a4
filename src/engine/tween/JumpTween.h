#pragma once
// A point that travels to an end point in a number of hops. The travel follows the tween's ease; the
// hops are evenly spaced in time and each is a parabola rising `power` above the straight line from
// start to end, so the landings stay regular whatever the ease.
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

class JumpTween final : public Tween {
  public:
    Vector3 EndValue() const { return end_; }
    float Power() const { return power_; }
    int Jumps() const { return jumps_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    JumpTween() = default;

    TweenAccessor<Vector3> target_;
    Vector3 start_;
    Vector3 end_;
    float power_ = 0;
    int jumps_ = 1;
    bool snapping_ = false;
};

}  // namespace rf::engine
