/*
 * Startup draws a list of offsets from the start position, and ApplyAt moves along them by
 * straight lines, beginning and ending at no offset. The random numbers are all used up in
 * Startup, so replaying the tween repeats the same path.
 */
#include "engine/tween/ShakeTween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenManager.h"

namespace rf::engine {

// Points outside the unit ball or too near its centre are drawn again, so cube corners get no
// extra share of directions. At least one strength must be non-zero, or this loop never ends.
Vector3 ShakeTween::RandomDirection() {
    TweenManager& random = Manager();
    Vector3 d;
    do {
        // Braces evaluate left to right, which keeps the order of draws fixed for a given seed.
        d = {random.RandomFloat() * 2 - 1, random.RandomFloat() * 2 - 1, random.RandomFloat() * 2 - 1};
        // Only the axes that shake take part, so a flat shake stays flat at full reach.
        if (strength_.x == 0) d.x = 0;
        if (strength_.y == 0) d.y = 0;
        if (strength_.z == 0) d.z = 0;
    } while (d.Magnitude() < 1e-3f || d.Magnitude() > 1.0f);
    return d.Normalized();
}

void ShakeTween::Startup() {
    start_ = target_.get();
    swings_.clear();
    // Leaves no swings, so ApplyAt holds the start value, and keeps RandomDirection from looping
    // forever.
    if (strength_ == Vector3::Zero()) return;

    double seconds = TimelineDuration();
    // Counts the stretches between waypoints: 10 per second over 0.5 seconds gives 5, with 4
    // swings between them. The minimum of 2 leaves one swing.
    int segments = std::max(2, static_cast<int>(std::lround(vibrato_ * seconds)));
    // Turn about an axis that does not shake when there is one, so the swings stay in the plane (or
    // on the line) that does.
    Vector3 fixedAxis = strength_.z == 0   ? Vector3{0, 0, 1}
                        : strength_.y == 0 ? Vector3{0, 1, 0}
                        : strength_.x == 0 ? Vector3{1, 0, 0}
                                           : Vector3::Zero();
    TweenManager& random = Manager();
    Vector3 direction = RandomDirection();
    for (int i = 1; i < segments; ++i) {
        // With 5 segments the four swings reach 0.8, 0.6, 0.4 and 0.2 of full strength.
        float fade = fadeOut_ ? static_cast<float>(segments - i) / static_cast<float>(segments) : 1.0f;
        swings_.push_back(Vector3::Scale(direction, strength_) * fade);
        Vector3 axis = fixedAxis;
        if (axis == Vector3::Zero()) {
            // A cross product gives an axis at right angles to the swing, but is zero for parallel
            // vectors. World up is tried next, then x for a vertical swing.
            axis = Vector3::Cross(direction, RandomDirection()).Normalized();
            if (axis == Vector3::Zero()) axis = Vector3::Cross(direction, Vector3{0, 1, 0}).Normalized();
            if (axis == Vector3::Zero()) axis = Vector3{1, 0, 0};
        }
        float turn = 180.0f + (random.RandomFloat() * 2 - 1) * randomness_;
        direction = (Quaternion::AngleAxis(turn, axis) * direction).Normalized();
    }
}

void ShakeTween::ApplyAt(float eased, float linear) {
    (void)linear;
    Vector3 value = start_;
    if (eased > 0.0f && eased < 1.0f && !swings_.empty()) {
        // Waypoints: the start, every swing, the start again.
        auto segments = static_cast<float>(swings_.size() + 1);
        // With 4 swings, 0.5 gives 2.5: halfway from swings_[1] to swings_[2].
        float at = eased * segments;
        auto index = static_cast<std::size_t>(at);
        float f = at - static_cast<float>(index);
        // The cap keeps the index inside the list if the multiplication rounds up to the last
        // waypoint.
        Vector3 a = index == 0 ? Vector3::Zero() : swings_[std::min(index, swings_.size()) - 1];
        Vector3 b = index < swings_.size() ? swings_[index] : Vector3::Zero();
        value = start_ + Vector3::Lerp(a, b, f);
    }
    if (snapping_) value = {std::round(value.x), std::round(value.y), std::round(value.z)};
    target_.set(value);
}

void ShakeTween::ResetState() {
    Tween::ResetState();
    target_ = {};
    strength_ = start_ = Vector3::Zero();
    vibrato_ = 10;
    randomness_ = 90;
    snapping_ = false;
    fadeOut_ = true;
    swings_.clear();
}

}  // namespace rf::engine
