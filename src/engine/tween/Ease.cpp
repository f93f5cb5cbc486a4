/*
 * Computes easing curves as pure functions of progress, with no state between calls. Evaluate
 * settles both ends first, so the formulas see only values strictly between 0 and 1 and need not
 * hit the ends exactly. The in-out curves join two scaled halves at 0.5.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/Math.h"

namespace rf::engine {
namespace {

// Sets how far the back curves overshoot. BACK_C3 is one larger so that BACK_C3 - BACK_C1 is 1 and
// InBack ends at 1.
constexpr float BACK_C1 = 1.70158f;
constexpr float BACK_C2 = BACK_C1 * 1.525f;
constexpr float BACK_C3 = BACK_C1 + 1.0f;

// Four parabolas that meet at 1, with low points at 0, 0.75, 0.9375 and 0.984375. The first
// reaches 1 at t = 1/2.75, where 7.5625 * t * t is 1; each later piece shifts t to the middle of
// its own arc.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

}  // namespace

float Ease::Evaluate(EEase ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case EEase::Linear:
            return t;
        case EEase::InSine:
            return 1.0f - std::cos(t * PI * 0.5f);
        case EEase::OutSine:
            return std::sin(t * PI * 0.5f);
        case EEase::InOutSine:
            return -(std::cos(PI * t) - 1.0f) * 0.5f;
        case EEase::InQuad:
            return t * t;
        case EEase::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case EEase::InOutQuad:
            // The second half is the first turned around the midpoint: t = 0.25 gives 0.125 and t
            // = 0.75 gives 1 - 0.25 * 0.5 = 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
        case EEase::InCubic:
            return t * t * t;
        case EEase::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case EEase::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
        case EEase::InQuart:
            return t * t * t * t;
        case EEase::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case EEase::InOutQuart:
            return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) * 0.5f;
        case EEase::InExpo:
            // Near t = 0 this tends to 2^-10, about 0.001, and not to 0; the early return supplies
            // the exact start.
            return std::pow(2.0f, 10.0f * t - 10.0f);
        case EEase::OutExpo:
            return 1.0f - std::pow(2.0f, -10.0f * t);
        case EEase::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) * 0.5f
                            : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) * 0.5f;
        case EEase::InBack:
            // Dips below zero first: at t = 0.5 it is about 0.338 - 0.425 = -0.088. OutBack
            // mirrors this and gives about 1.088 there.
            return BACK_C3 * t * t * t - BACK_C1 * t * t;
        case EEase::OutBack:
            return 1.0f + BACK_C3 * std::pow(t - 1.0f, 3.0f) + BACK_C1 * std::pow(t - 1.0f, 2.0f);
        case EEase::InOutBack:
            return t < 0.5f
                       ? (std::pow(2.0f * t, 2.0f) * ((BACK_C2 + 1.0f) * 2.0f * t - BACK_C2)) * 0.5f
                       : (std::pow(2.0f * t - 2.0f, 2.0f) * ((BACK_C2 + 1.0f) * (t * 2.0f - 2.0f) + BACK_C2) +
                          2.0f) *
                             0.5f;
        case EEase::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case EEase::OutBounce:
            return OutBounce(t);
        case EEase::InOutBounce:
            // Each half runs a whole bounce at double speed and half height. At t = 0.25,
            // OutBounce(0.5) is 0.765625, so the result is about 0.117.
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a value that matches no enumerator, which then behaves as Linear.
    return t;
}

}  // namespace rf::engine
