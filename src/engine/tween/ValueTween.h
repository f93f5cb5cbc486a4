#pragma once
// A value (a number, a point: position, local position, scale, anchored position) from a start to an
// end value. The start is either given, or read from the getter when the tween starts. Without a
// setter the tween animates a value of its own (CurrentValue()), which makes a plain timer or a pause
// inside a sequence.
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

template <typename V>
class ValueTween final : public Tween {
  public:
    // Whole numbers only, for pixel-exact UI motion.
    ValueTween* SetSnapping(bool snapping);
    V StartValue() const { return from_; }
    V EndValue() const { return to_; }
    V CurrentValue() const { return current_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    ValueTween() = default;

    TweenAccessor<V> target_;
    V from_{};
    V to_{};
    V current_{};
    bool hasFrom_ = false;
    bool snapping_ = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vector3>;

using FloatTween = ValueTween<float>;
using Vector3Tween = ValueTween<Vector3>;

}  // namespace rf::engine
