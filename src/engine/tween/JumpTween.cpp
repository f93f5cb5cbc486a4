/*
 * Moves a point along a straight line by eased progress and adds a parabolic lift to y by linear
 * progress, from a start read once at startup.
 */
#include "engine/tween/JumpTween.h"

#include <cmath>

namespace rf::engine {

void JumpTween::Startup() {
    start_ = target_.get();
}

void JumpTween::ApplyAt(float eased, float linear) {
    Vector3 value;
    // Tests linear progress, because an overshooting ease passes 1 before the tween ends.
    if (linear >= 1.0f) {
        value = end_;
    } else {
        value = start_ + (end_ - start_) * eased;
        float hops = linear * static_cast<float>(jumps_);
        // With 2 jumps, linear 0.25 gives phase 0.5 and the full lift of power_; linear 0.5 gives
        // phase 0, a landing.
        float phase = hops - std::floor(hops);
        value.y += power_ * 4.0f * phase * (1.0f - phase);
    }
    if (snapping_) value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    target_.set(value);
}

void JumpTween::ResetState() {
    Tween::ResetState();
    target_ = {};
    start_ = end_ = Vector3::Zero();
    power_ = 0;
    jumps_ = 1;
    snapping_ = false;
}

}  // namespace rf::engine
