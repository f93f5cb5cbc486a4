#pragma once
// A rotation to an end given as Euler angles in degrees.
//
// Shortest turns the quickest way to the end orientation: a target of 370 degrees is a 10 degree
// turn. Literal interpolates the angles themselves from the start's Euler angles (each read in
// [0, 360)), so 720 degrees is two whole turns and 350 to 10 turns back 340 degrees.
#include <cstdint>

#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

enum class ERotateMode : std::uint8_t { Shortest, Literal };

class RotateTween final : public Tween {
  public:
    Vector3 EndAngles() const { return endAngles_; }
    ERotateMode Mode() const { return mode_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    RotateTween() = default;

    TweenAccessor<Quaternion> target_;
    Vector3 endAngles_;
    ERotateMode mode_ = ERotateMode::Shortest;
    Quaternion start_;
    Quaternion end_;
    Vector3 startAngles_;
};

}  // namespace rf::engine
