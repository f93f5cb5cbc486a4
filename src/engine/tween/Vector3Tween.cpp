/*
 * Blends a point from the value read in Startup() to a set end, written through the accessor in
 * ApplyAt().
 */
#include "engine/tween/Vector3Tween.h"

#include <cmath>

namespace rf::engine {

Vector3Tween* Vector3Tween::SetSnapping(bool snapping) {
    snapping_ = snapping;
    return this;
}

void Vector3Tween::Startup() {
    // Getter and setter are called unchecked, so both must be set before the tween starts.
    start_ = target_.get();
}

void Vector3Tween::ApplyAt(float eased, float linear) {
    (void)linear;
    Vector3 value = eased >= 1.0f ? end_ : start_ + (end_ - start_) * eased;
    if (snapping_) value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    target_.set(value);
}

void Vector3Tween::ResetState() {
    Tween::ResetState();
    target_ = {};
    start_ = end_ = Vector3::Zero();
    snapping_ = false;
}

}  // namespace rf::engine
