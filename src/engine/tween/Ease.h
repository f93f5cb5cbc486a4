#pragma once
// Easing curves: each maps the linear progress of a tween (0 at the start, 1 at the end) to the
// progress of its value. New tweens use OutQuad, the gentle slow-down most UI and camera motion wants
// and the default players of tweened games are used to; sequences and shakes use Linear, because
// their shape already comes from what they hold.
#include <cstdint>

namespace rf::engine {

enum class EEase : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

class Ease {
  public:
    static constexpr EEase DEFAULT = EEase::OutQuad;

    // Progress t is clamped to [0, 1]; the ends map exactly to 0 and 1 so a finished tween lands on
    // its end value. Back curves overshoot in between.
    static float Evaluate(EEase ease, float t);
};

}  // namespace rf::engine
