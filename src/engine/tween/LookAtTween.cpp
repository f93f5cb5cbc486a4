/*
 * Fixes both ends of the turn once in Startup, then each step sets a rotation between them.
 */
#include "engine/tween/LookAtTween.h"

namespace rf::engine {

void LookAtTween::Startup() {
    start_ = target_.get();
    Vector3 toPoint = point_ - position_();
    end_ = toPoint.Magnitude() < 1e-5f ? start_ : Quaternion::LookRotation(toPoint);
}

void LookAtTween::ApplyAt(float eased, float linear) {
    (void)linear;
    // At 1 or more the stored end is set as it is, so an overshooting ease stops there.
    target_.set(eased >= 1.0f ? end_ : Quaternion::Slerp(start_, end_, eased));
}

void LookAtTween::ResetState() {
    Tween::ResetState();
    target_ = {};
    position_ = nullptr;
    point_ = Vector3::Zero();
    start_ = end_ = Quaternion::Identity();
}

}  // namespace rf::engine
