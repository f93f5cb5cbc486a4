#pragma once
// A number from a start to an end value. The start is either given, or read from the getter when the
// tween starts. Without a setter the tween animates a number of its own (CurrentValue()), which makes
// a plain timer or a pause inside a sequence.
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

class FloatTween final : public Tween {
  public:
    FloatTween* SetSnapping(bool snapping);
    float StartValue() const { return from_; }
    float EndValue() const { return to_; }
    float CurrentValue() const { return current_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    FloatTween() = default;

    TweenAccessor<float> target_;
    float from_ = 0;
    float to_ = 0;
    float current_ = 0;
    bool hasFrom_ = false;
    bool snapping_ = false;
};

}  // namespace rf::engine
