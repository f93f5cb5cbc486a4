/*
 * Captures the start both as a quaternion and as Euler angles; each step then slerps the first or,
 * in Literal mode, lerps the second.
 */
#include "engine/tween/RotateTween.h"

namespace rf::engine {

void RotateTween::Startup() {
    start_ = target_.get();
    startAngles_ = start_.EulerAngles();
    end_ = Quaternion::Euler(endAngles_);
}

void RotateTween::ApplyAt(float eased, float linear) {
    (void)linear;
    // Both modes finish on the same stored orientation, so Literal ends exactly there too.
    if (eased >= 1.0f) {
        target_.set(end_);
    } else if (mode_ == ERotateMode::Literal) {
        target_.set(Quaternion::Euler(Vector3::Lerp(startAngles_, endAngles_, eased)));
    } else {
        target_.set(Quaternion::Slerp(start_, end_, eased));
    }
}

void RotateTween::ResetState() {
    Tween::ResetState();
    target_ = {};
    endAngles_ = startAngles_ = Vector3::Zero();
    mode_ = ERotateMode::Shortest;
    start_ = end_ = Quaternion::Identity();
}

}  // namespace rf::engine
