#pragma once
// Turns a rotation until its forward axis points at a point. The look rotation is fixed when the tween
// starts, from the owner's position then (world up as up, no axis held back); the turn is a slerp from
// the start rotation to it. A point at the owner's own position leaves the rotation as it is.
#include <functional>

#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

class LookAtTween final : public Tween {
  public:
    Vector3 Point() const { return point_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    LookAtTween() = default;

    TweenAccessor<Quaternion> target_;
    std::function<Vector3()> position_;
    Vector3 point_;
    Quaternion start_;
    Quaternion end_;
};

}  // namespace rf::engine
