#include "engine/tween/FloatTween.h"

#include <cmath>

namespace rf::engine {

FloatTween* FloatTween::SetSnapping(bool snapping) {
    snapping_ = snapping;
    return this;
}

void FloatTween::Startup() {
    if (!hasFrom_) from_ = target_.get ? target_.get() : current_;
    current_ = from_;
}

void FloatTween::ApplyAt(float eased, float linear) {
    (void)linear;
    // The end is set as given, not as start + (end - start), which rounding can miss.
    float value = eased >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
    if (snapping_) value = std::round(value);
    current_ = value;
    if (target_.set) target_.set(value);
}

void FloatTween::ResetState() {
    Tween::ResetState();
    target_ = {};
    from_ = to_ = current_ = 0;
    hasFrom_ = snapping_ = false;
}

}  // namespace rf::engine
