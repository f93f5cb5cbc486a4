/*
 * Blends a value from its start to its end. Startup() fixes the start once and ApplyAt() derives
 * each value from it, so rounding does not build up between steps.
 */
#include "engine/tween/ValueTween.h"

#include <cmath>

namespace rf::engine {
namespace {

float Snapped(float v) {
    return std::round(v);
}
Vector3 Snapped(Vector3 v) {
    return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

}  // namespace

template <typename V>
ValueTween<V>* ValueTween<V>::SetSnapping(bool snapping) {
    snapping_ = snapping;
    return this;
}

template <typename V>
void ValueTween<V>::Startup() {
    if (!hasFrom_) from_ = target_.get ? target_.get() : current_;
    current_ = from_;
}

template <typename V>
void ValueTween<V>::ApplyAt(float eased, float linear) {
    (void)linear;
    // The end is set as given, not as start + (end - start), which rounding can miss.
    V value = eased >= 1.0f ? to_ : from_ + (to_ - from_) * eased;
    // Rounds after the end is chosen, so an end of 2.5 lands on 3.
    if (snapping_) value = Snapped(value);
    current_ = value;
    if (target_.set) target_.set(value);
}

template <typename V>
void ValueTween<V>::ResetState() {
    Tween::ResetState();
    target_ = {};
    from_ = to_ = current_ = V{};
    // A hasFrom_ left true would make a reused tween skip its getter in Startup().
    hasFrom_ = snapping_ = false;
}

template class ValueTween<float>;
template class ValueTween<Vector3>;

}  // namespace rf::engine
